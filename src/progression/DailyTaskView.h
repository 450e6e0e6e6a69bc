#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/Types.h"

namespace engine {
class Node;
}
class DailyTask;

// The task view of the home tab: the three tasks with their progress and check marks, the
// countdown to midnight and the gift. It draws what the daily tasks hold whenever they change,
// and paints itself for their state and the theme.
class DailyTaskView : public engine::Behaviour {
public:
    static inline DailyTaskView* instance = nullptr;

    // The completed colours of the task window and row, and of the task backgrounds.
    static constexpr engine::Color kCompletedWindow = engine::Color::Bytes(200, 255, 205);
    static constexpr engine::Color kCompletedTask = engine::Color::Bytes(27, 174, 42);

    DailyTask* daily = nullptr;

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

    void Awake() override;
    ~DailyTaskView() override;
    // The counts, the ticks and the gift as the daily tasks hold them.
    void Draw();
    // Colours the view for the tasks' state and the theme.
    void Paint();

private:
    engine::Subscription onChanged_;
};

// Builds the view into holder, showing daily, whose node is never hidden.
DailyTaskView* BuildDailyTaskView(engine::Node* holder, DailyTask& daily);
