#include "progression/DailyTaskView.h"

#include "platform/Node.h"
#include "progression/DailyTask.h"
#include "progression/Packs.h"
#include "progression/TaskTimer.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

kit::Flow Spaced(float gap) {
    kit::Flow f;
    f.spacing = gap;
    return f;
}

// The view's colours follow its state as well as the theme, so every graphic is coloured by the
// daily tasks' Paint rather than by the theme's lists.
const kit::Tint kPainted = kit::Fixed(Color::Clear());

struct TaskRow {
    const char* key;
};
constexpr TaskRow kTasks[3] = {{"Task without mistakes"}, {"Task wins"}, {"Task experience"}};

constexpr float kPad = 24;
constexpr float kHeader = 96;
constexpr float kRowH = 76;
constexpr float kRowGap = 14;
constexpr float kGiftW = 224;
constexpr float kMark = 52;

}  // namespace

void BuildDailyTaskView(Node* holder, DailyTask& daily) {
    const float w = holder->Size().x, h = holder->Size().y;
    const float rowsW = w - 2 * kPad - kGiftW - 16;
    daily._taskWindow = kit::Box(holder, "TaskWindow", {0, 0, w, h}, kPainted, 48);
    Node* window = daily._taskWindow;

    Node* title = kit::KeyLabel(window, "Title", {36, 20, rowsW, 64}, "Daily tasks", 42, kPainted, Align::Left, true);
    const float timerW = 190;
    Node* until = kit::KeyLabel(window, "NewIn", {w - 36 - timerW - 12 - 360, 24, 360, 56}, "New tasks in", 32, kPainted,
                                Align::Right);
    Node* timer = kit::Label(window, "Timer", {w - 36 - timerW, 20, timerW, 64}, "", 36, kPainted, Align::Right, true);
    timer->AddBehaviour<TaskTimer>();
    daily._windowTexts = {title, until, timer};

    daily._tasksRow = kit::Box(window, "TasksRow", {kPad, kHeader, rowsW, 3 * kRowH + 2 * kRowGap}, kPainted, 38);
    Node* rows = kit::Column(daily._tasksRow, "Rows", {0, 0, rowsW, 3 * kRowH + 2 * kRowGap}, Spaced(kRowGap));
    for (int i = 0; i < 3; ++i) {
        Node* row = kit::Box(rows, "Task" + std::to_string(i), {0, 0, rowsW, kRowH}, kPainted, kRowH / 2);
        const float markY = (kRowH - kMark) / 2;
        Node* ring = kit::Box(row, "Ring", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        ring->GetImage()->SetOutline(4);
        Node* mark = kit::Box(row, "Check", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        kit::Icon(mark, "Icon", {8, 8, kMark - 16, kMark - 16}, "icon:check", kPainted);
        mark->SetActive(false);
        Node* caption = kit::KeyLabel(row, "Caption", {84, 0, rowsW - 84 - 150, kRowH}, kTasks[i].key, 32, kPainted, Align::Left);
        Node* count = kit::Label(row, "Count", {rowsW - 160, 0, 136, kRowH}, "", 34, kPainted, Align::Right, true);
        daily._tasksBackground[i] = row;
        daily._checkRings[i] = ring;
        daily._checkboxs[i] = mark;
        daily._taskCaptions[i] = caption;
        daily._numberOfActionsText[i] = count;
    }
    daily._backgroundReward = {daily._tasksBackground.begin(), daily._tasksBackground.end()};

    Node* giftArea = kit::Group(window, "Gift", {w - kPad - kGiftW, kHeader - 8, kGiftW, 3 * kRowH + 2 * kRowGap + 8});
    daily._preopenGiftMenu = kit::Box(giftArea, "Glow", {17, 0, 190, 190}, kit::Fixed(Color::Bytes(255, 205, 70, 110)), 95);
    daily._closedGift = "rewards/gift";
    daily._openGift = "rewards/gift_open";
    daily._gift = kit::Icon(giftArea, "Picture", {32, 15, 160, 160}, daily._closedGift, kit::Fixed(Color::White()));
    daily._getSticker = kit::Group(giftArea, "Take", {0, 0, kGiftW, giftArea->Size().y});
    daily._preopenGift = kit::Box(daily._getSticker, "Open", {22, 196, 180, 64}, kit::Role::Accent, 32);
    kit::KeyLabel(daily._preopenGift, "Text", {0, 0, 180, 64}, "Open gift", 32, kit::Role::OnAccent, Align::Center, true);
    DailyTask* d = &daily;
    daily._getSticker->AddButton().onClick.AddListener([d] {
        d->GiveReward();
        d->RewardWasGived();
        if (Packs::instance) Packs::instance->ShowGiveReward();
    });
    daily._getSticker->SetActive(false);
    daily._preopenGiftMenu->SetActive(false);
    daily._preopenGift->SetActive(false);
    daily._gift->GetImage()->SetColor({1, 1, 1, 0.35f});

    kit::OnRepaint(holder, [d] { d->Paint(); });
    d->Paint();
}
