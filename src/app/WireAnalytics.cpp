/*
 * Connects the events of the screens and the player's progress to the analytics manager. Each
 * subscription is handed to `links`, which holds it, and its handler looks the manager up when the
 * event fires, so the wiring may come before the manager exists. Most handlers just forward
 * through Report; the tournament, tab and level ones first choose what to call.
 */
#include "app/WireAnalytics.h"

#include <string>

#include "menus/HowToPlay.h"
#include "menus/Navigation.h"
#include "online/TournamentView.h"
#include "progression/Achievements.h"
#include "progression/AchievementsScreen.h"
#include "progression/DailyTask.h"
#include "progression/ExpManager.h"
#include "progression/StatisticsScreen.h"
#include "services/AnalitycManager.h"

namespace {

// A report to the live manager; a scene without one reports nothing.
template <class... Args>
auto Report(void (AnalitycManager::*report)(Args...)) {
    // Captures the method pointer but not the manager, so a later manager is picked up without
    // subscribing again. Args come from the manager's method, so its parameters must fit what the
    // event sends.
    return [report](Args... args) {
        if (auto* a = AnalitycManager::instance) (a->*report)(args...);
    };
}

void ReportTournament(tournament::Event e) {
    auto* a = AnalitycManager::instance;
    if (!a) return;
    switch (e) {
    case tournament::Event::Start: a->StartTournamentGame(); break;
    case tournament::Event::Finish: a->FinishTournamentGame(); break;
    case tournament::Event::Lost: a->LostTournamentGame(); break;
    case tournament::Event::Refresh: a->RefreshPlayerList(); break;
    case tournament::Event::Replay: a->ReplayTournament(); break;
    case tournament::Event::Reward: a->GetRewardForTournaments(); break;
    }
}

}  // namespace

// Call once per `links`: a second call would add a second set of subscriptions and report the
// events twice.
void WireAnalytics(SceneLinks& links) {
    links.Hold(HowToPlay::started.Subscribe(Report(&AnalitycManager::IntroStart)));
    links.Hold(HowToPlay::completed.Subscribe(Report(&AnalitycManager::IntroComplete)));
    links.Hold(HowToPlay::skipped.Subscribe(Report(&AnalitycManager::IntroSkip)));
    links.Hold(HowToPlay::firstLevelStarted.Subscribe(Report(&AnalitycManager::StartFirstLevel)));
    links.Hold(Navigation::tabOpened.Subscribe([](int tab) {
        if (tab == 2) Report(&AnalitycManager::OpenTournaments)();
    }));
    links.Hold(StatisticsScreen::opened.Subscribe(Report(&AnalitycManager::OpenStatisticScreen)));
    links.Hold(AchievementsScreen::opened.Subscribe(Report(&AnalitycManager::OpenAchievementScreen)));
    links.Hold(Achievements::earned.Subscribe(Report(&AnalitycManager::AchievementEarned)));
    links.Hold(DailyTask::allCompleted.Subscribe(Report(&AnalitycManager::DailyTaskComplete)));
    links.Hold(tournament::reported.Subscribe(ReportTournament));
    links.Hold(ExpManager::levelReached.Subscribe([](int level) {
        // Level 3 sends two reports, level 4 just this one; the number itself is not passed on.
        Report(&AnalitycManager::PlayerLevelUp)();
        if (level == 3) Report(&AnalitycManager::ThirdPlayerLevel)();
    }));
    links.Hold(ExpManager::levelApplied.Subscribe(
        [](const ExpManager::Unlocks&) { Report(&AnalitycManager::SetPlayerLevel)(); }));
}
