#pragma once

#include <array>

#include "platform/Event.h"
#include "platform/StateRegistry.h"

// The three tasks of the day: win games without a wrong digit, win games, earn experience. Each
// counter is written to the store at every change; the day change sets them back to zero. When
// the last of the three completes, the day's gift is offered until the player takes it. The task
// view draws what this holds.
class DailyTask {
public:
    static inline DailyTask* instance = nullptr;
    // Raised when the player takes the day's gift.
    static inline engine::Event<> allCompleted;
    // Raised when a count, a target, a task's tick or the gift changed.
    static inline engine::Event<> changed;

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
    // Refreshes the tasks and offers the gift when the last of them completes; the counters are
    // written first, whoever changed them.
    static void CheckTask();
    // The three counters and their keys back to zero.
    static void ResetCounters();
    // A new day found while the game runs: the ticks and the gift start over too.
    static void NewDay();

    // Targets, from remote configuration.
    int _daily_task_levels_without_mistakes = 1;
    int _daily_task_levels = 3;
    int _daily_exp = 5000;
    void UpdateConfig();

    // Whether each task was seen complete in this run, and the gift's claimed flag read at start.
    std::array<bool, 3> _taskComplete{};
    bool _reward = false;

    // The day's gift: waiting for the three tasks, offered, or taken today.
    enum class Gift { Waiting, Offered, Taken };
    Gift gift() const { return gift_; }

    // Task i's count and target.
    int Counter(int i) const;
    int Target(int i) const;

    // The player takes the gift: reported and stored.
    void GiveReward();
    // The gift is taken; its view shows it so.
    void RewardWasGived();

    DailyTask();
    ~DailyTask();
    DailyTask(const DailyTask&) = delete;
    DailyTask& operator=(const DailyTask&) = delete;
    void Start();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

private:
    // Task i is ticked once its count reaches its target.
    void UpdateBackground(int i);
    bool AllComplete() const;
    // The last task done: the gift is offered, unless it was taken today already.
    void ShowCompleted();
    void LoadCounters();
    void StoreCounters();
    // Back to a day with nothing done.
    void StartDayOver();

    Gift gift_ = Gift::Waiting;
    int configListener_ = 0;
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_, onExperience_;
};
