/*
 * Turns game happenings into named analytics events. Most methods only choose a log line, an event
 * name and perhaps one parameter, and pass them to Report, which does the logging, the offline
 * check and the sending. Solved boards, hint requests and restarts arrive through subscriptions
 * made in Awake. App activation takes its own path, at start and again whenever the application
 * resumes.
 */
#include "services/AnalitycManager.h"

#include "play/Events.h"
#include "play/Session.h"
#include "play/GameMode.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "play/GameMode.h"
#include "play/Player.h"

using engine::AnalyticsParameter;
using engine::AnalyticsService;

namespace {
AnalyticsParameter Text(const char* name, const std::string& value) { return {name, value}; }
}  // namespace

// Clears the shared pointer only while it still names this object, so a newer instance that has
// already registered itself is not lost.
AnalitycManager::~AnalitycManager() {
    if (instance == this) instance = nullptr;
}

// The handlers capture this, and their subscription handles are kept as members of the same
// object.
void AnalitycManager::Listen() {
    // The game's facts it reports; the screens' are wired to it where the scene is composed.
    onSolved_ = play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) { GameComplete(e.seconds); });
    onHint_ = play::On<play::HintAsked>().Subscribe([this](const play::HintAsked& e) { GetHint(e.counterEmpty); });
    onStarted_ = play::On<play::GameStarted>().Subscribe([this](const play::GameStarted& e) {
        // Only a restart is reported from this event; a game started in another way passes without
        // a report here.
        if (e.how == play::GameStarted::How::Restart) RestartGame(GameModeName(e.mode));
    });
}

void AnalitycManager::Awake() {
    Listen();
    instance = this;
    ActivateApp();
}

// Only the return from a pause counts as an activation; going into the pause sends nothing.
void AnalitycManager::OnApplicationPause(bool paused) {
    if (!paused) ActivateApp();
}

// When the SDK is not initialized yet, activation is left to the callback that InitAppEvents
// receives. That callback captures nothing and fetches the service again, so it does not depend on
// this object still being alive.
void AnalitycManager::ActivateApp() {
    if (engine::RunMode::isOffline) return;
    auto& sdk = AnalyticsService::Current();
    if (sdk.AppEventsInitialized()) sdk.ActivateApp();
    else sdk.InitAppEvents([] { AnalyticsService::Current().ActivateApp(); });
}

// Logging comes before the offline check, so an offline run still leaves a trace of the report. A
// null appEvent means the report has no app-events counterpart.
void AnalitycManager::Report(const std::string& logLine, const std::string& event,
                             const std::optional<AnalyticsParameter>& parameter, const char* appEvent) {
    engine::Log::Info(logLine);
    if (engine::RunMode::isOffline) return;
    auto& service = AnalyticsService::Current();
    if (appEvent) service.LogAppEvent(appEvent);
    service.LogEvent(event, parameter);
}

// Reports without details give the same text as log line and event name, and leave the parameter
// and the app event at their empty defaults.
void AnalitycManager::IntroStart() { Report("IntroStart", "IntroStart"); }
void AnalitycManager::IntroComplete() { Report("IntroComplete", "IntroComplete"); }
void AnalitycManager::IntroSkip() { Report("IntroSkip", "IntroSkip"); }
void AnalitycManager::StartFirstLevel() { Report("StartFirstLevel", "StartFirstLevel"); }
void AnalitycManager::CompleteFirstLevel() { Report("CompleteFirstLevel", "CompleteFirstLevel"); }

void AnalitycManager::StartNewGame(const std::string& difficult) {
    Report("StartNewGame difficult " + difficult, "StartNewGame", Text("difficult", difficult));
}

void AnalitycManager::RestartGame(const std::string& difficult) {
    Report("RestartGame difficult " + difficult, "RestartGame", Text("difficult", difficult));
}

// The difficulty is read from the current session at the moment of the call, so the session must
// still hold the mode of the game that was solved.
void AnalitycManager::GameComplete(float) {
    std::string difficult = GameModeName(play::Session::Current().Mode());
    Report("GameComplete difficult " + difficult, "GameComplete", Text("difficult", difficult),
           "fb_mobile_level_achieved");
}

// Shares its event name with GameComplete; the parameter tells them apart, Score here and
// difficult there. The log shows six decimals, so 75.5 seconds reads "75.500000", while the
// parameter carries the number itself.
void AnalitycManager::LevelComplete(float) {
    double elapsed = play::Session::Current().Seconds();
    Report("GameComplete Score " + std::to_string(elapsed), "GameComplete", AnalyticsParameter{"Score", elapsed});
}

// Checks for offline itself, so unlike the reports that go straight to Report it writes no log
// line then. With true it produces two events in order: HintRewarded, then TapOnHint with
// StartWatchVideo set to "True".
void AnalitycManager::GetHint(bool StartRewardVideo) {
    if (engine::RunMode::isOffline) return;
    if (StartRewardVideo) HintRewarded();
    std::string value = StartRewardVideo ? "True" : "False";
    Report("TapOnHint StartWatchVideo " + value, "TapOnHint", Text("StartWatchVideo", value));
}

void AnalitycManager::HintRewarded() { Report("HintRewarded", "HintRewarded", std::nullopt, "fd_mobile_hint_reward"); }

// Sends the level PlayerStats holds at the time of the call, so the level has to be raised before
// this runs for the new one to be reported.
void AnalitycManager::PlayerLevelUp() {
    int level = PlayerStats::lvl();
    Report("PlayerLevelup level " + std::to_string(level), "PlayerLevelup", AnalyticsParameter{"level", level},
           "fb_mobile_level_up");
}

void AnalitycManager::ThirdPlayerLevel() { Report("ThirdPlayerLevel", "ThirdPlayerLevel"); }

// A user property is not an event and does not pass through Report, hence the separate offline
// check.
void AnalitycManager::SetPlayerLevel() {
    if (engine::RunMode::isOffline) return;
    AnalyticsService::Current().SetUserProperty("Level", std::to_string(PlayerStats::lvl()));
}

void AnalitycManager::AchievementEarned(const std::string& section) {
    Report("AchievementEarned section " + section, "AchievementEarned", Text("section", section));
}

void AnalitycManager::DailyTaskComplete() { Report("DailyTaskComplete", "DailyTaskComplete"); }
void AnalitycManager::LeaveFeedbackShow() { Report("LeaveFeedbackShow", "LeaveFeedbackShow"); }
void AnalitycManager::LeaveFeedbackClick() { Report("LeaveFeedbackClick", "LeaveFeedbackClick"); }
void AnalitycManager::OpenTournaments() { Report("OpenTournaments", "OpenTournaments"); }
void AnalitycManager::StartTournamentGame() { Report("StartTournamentGame", "StartTournamentGame"); }
void AnalitycManager::FinishTournamentGame() { Report("FinishTournamentGame", "FinishTournamentGame"); }
void AnalitycManager::LostTournamentGame() { Report("LostTournamentGame", "LostTournamentGame"); }
void AnalitycManager::RefreshPlayerList() { Report("RefreshPlayerList", "RefreshPlayerList"); }
void AnalitycManager::ReplayTournament() { Report("ReplayTournament", "ReplayTournament"); }
void AnalitycManager::GetRewardForTournaments() { Report("GetRewardForTournaments", "GetRewardForTournaments"); }
void AnalitycManager::GameContinue() { Report("GameContinue", "GameContinue"); }
void AnalitycManager::OpenStatisticScreen() { Report("OpenStatisticScreen ", "OpenStatisticScreen"); }
void AnalitycManager::OpenAchievementScreen() { Report("OpenAchievementScreen ", "OpenAchievementScreen"); }
// The event name differs from the method's: look for "GameFunctionsPreview" in the log and in the
// analytics data.
void AnalitycManager::OpenGameFunctionsPreviewScreen() { Report("GameFunctionsPreview", "GameFunctionsPreview"); }
void AnalitycManager::ThemeLevelStart() { Report("ThemeLevelStart", "ThemeLevelStart"); }
void AnalitycManager::ThemeLevelComplete() { Report("ThemeLevelComplete", "ThemeLevelComplete"); }
void AnalitycManager::ThemeUnblock() { Report("ThemeUnblock", "ThemeUnblock"); }
