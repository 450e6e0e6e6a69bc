#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}

// The three tasks of the day: win games without a wrong digit, win games, earn experience. Each
// counter is written to the store at every change; the day change sets them back to zero.
class DailyTask : public engine::Behaviour {
public:
    static inline DailyTask* instance = nullptr;
    // Raised when the day's last task completes and the gift is offered.
    static inline engine::Event<> allCompleted;

    // Task 0, 1 and 2: games won today without a wrong digit, games won today, experience today.
    static inline int _dailyLevelCompleateWithoutMistakes = 0;
    static inline int _dailyLevelCompleate = 0;
    static inline int _dailyExp = 0;
    static int dailyLevelCompleateWithoutMistakes() { return _dailyLevelCompleateWithoutMistakes; }
    static int dailyLevelCompleate() { return _dailyLevelCompleate; }
    static int dailyExp() { return _dailyExp; }

    // A wrong digit was entered in the current game (stored as "True"/"False").
    static bool wasError();
    static void SetwasError(bool v);

    // Counts a won game for today's tasks.
    static void AddDailyTask();
    // Experience earned: it counts for today's experience task.
    static void AddDailyExp(int amount);
    // Refreshes the tasks and shows the gift when the last of them completes; the counters are
    // written first, whoever changed them.
    static void CheckTask();
    // The three counters and their keys back to zero.
    static void ResetCounters();
    // A new day found while the game runs: the task view starts over too.
    static void NewDay();

    // Targets, from remote configuration.
    int _daily_task_levels_without_mistakes = 1;
    int _daily_task_levels = 3;
    int _daily_exp = 5000;
    void UpdateConfig();

    // Whether each task was seen complete in this run, and the gift's claimed flag read at start.
    std::array<bool, 3> _taskComplete{};
    bool _reward = false;

    // The task view.
    std::array<engine::Node*, 3> _numberOfActionsText{};
    std::array<engine::Node*, 3> _checkboxs{};
    // The empty circle under each check mark.
    std::array<engine::Node*, 3> _checkRings{};
    std::array<engine::Node*, 3> _tasksBackground{};
    // Texts on the task backgrounds, painted with them.
    std::array<engine::Node*, 3> _taskCaptions{};
    engine::Node* _taskWindow = nullptr;
    engine::Node* _tasksRow = nullptr;
    // Texts on the window, painted with it.
    std::vector<engine::Node*> _windowTexts;
    engine::Node* _getSticker = nullptr;
    engine::Node* _gift = nullptr;
    std::string _closedGift;
    std::string _openGift;
    engine::Node* _preopenGift = nullptr;
    engine::Node* _preopenGiftMenu = nullptr;
    std::vector<engine::Node*> _backgroundReward;

    // The player takes the gift.
    void GiveReward();
    // Shows the gift as taken.
    void RewardWasGived();
    // Colours the view for the current state and theme.
    void Paint();

    ~DailyTask() override;
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The completed colours of the task window and row, and of the task backgrounds.
    static constexpr engine::Color kCompletedWindow = engine::Color::Bytes(200, 255, 205);
    static constexpr engine::Color kCompletedTask = engine::Color::Bytes(27, 174, 42);

private:
    void UpdateBackground(int i);
    bool AllComplete() const;
    // The completion display: the completed colours and the gift.
    void ShowCompleted();
    void LoadCounters();
    void StoreCounters();
    // Back to a day with nothing done.
    void ResetView();
    int Counter(int i) const;
    int Target(int i) const;

    bool completedColours_ = false;
    bool rewardTaken_ = false;
    int configListener_ = 0;
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_, onExperience_;
};
