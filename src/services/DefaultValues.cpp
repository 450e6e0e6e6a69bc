/*
 * Keeps the fallback values for remote configuration keys and hands them out as text. SetDefault
 * installs TextOf as the lookup and fills the table; TextOf reads the table at each call, so
 * installing it before the table exists does no harm.
 */
#include "services/DefaultValues.h"

#include "platform/StateRegistry.h"

namespace {
// Resetting removes the whole table rather than emptying it, so TextOf finds nothing until
// SetDefault runs again and rebuilds it.
const engine::RegisterReset kRun{"DefaultValues", [] { DefaultValues::defaultValues.reset(); },
                                 engine::StateKind::Run};
}  // namespace

std::optional<std::vector<std::pair<std::string, DefaultValue>>> DefaultValues::defaultValues;

void DefaultValues::SetDefault() {
    // Stands before the early return, so each call installs the lookup again even when the table
    // is already built.
    RemoteConfig::SetDefaults(&DefaultValues::TextOf);
    if (defaultValues) return;
    defaultValues = std::vector<std::pair<std::string, DefaultValue>>{
        {"numb_of_expert_level_theme", 2},
        {"numb_of_hard_level_theme", 2},
        {"numb_of_medium_level_theme", 2},
        {"numb_of_easy_level_theme", 3},
        {"Penalty_hint_tournament", 10},
        {"Penalty_error_tournament", 100},
        {"Penalty_time_tournament", 1},
        {"Maximum_coin_in_tournament", 1000},
        {"Penalty_hint_weekly_tournament", 10},
        {"Penalty_error_weekly_tournament", 100},
        {"Penalty_time_weekly_tournament", 1},
        {"Maximum_coin_in_weekly_tournament", 1000},
        {"demonstrable_learning", 2},
        {"daily_exp", 5000},
        {"daily_task_levels_without_mistakes", 1},
        {"daily_task_levels", 3},
        {"helps_expert", 0},
        {"helps_hard", 0},
        {"helps_medium", 0},
        {"helps_easy", 0},
        {"max_fails_expert", 1},
        {"max_fails_hard", 1},
        {"max_fails_medium", 1},
        {"max_fails_easy", 1},
        {"ad_start_button_delay", 3},
        {"exp_ad_multiplier", 2},
        {"exp_additional_per_level", 100},
        {"exp_for_level_base", 1000},
        {"exp_per_level_expert", 2500},
        {"exp_per_level_hard", 2000},
        {"exp_per_level_medium", 1500},
        // One hundred: the first level costs exactly one Easy win's base.
        {"exp_per_level_easy", 100},
        {"exp_per_level_begginer", 1100},
        {"hint_first_game", 20},
        {"StartHintRewarded", 3},
        {"half_first_level", false},
    };
}

// Scans in order, so the first entry would win if a key were listed twice. "daily_exp" gives
// "5000" and "half_first_level" gives "False"; the literal's type in the table decides which form
// is used.
std::optional<std::string> DefaultValues::TextOf(const std::string& key) {
    if (!defaultValues) return std::nullopt;
    for (auto& [k, v] : *defaultValues) {
        if (k != key) continue;
        if (auto* b = std::get_if<bool>(&v)) return std::string(*b ? "True" : "False");
        return std::to_string(std::get<int>(v));
    }
    return std::nullopt;
}
