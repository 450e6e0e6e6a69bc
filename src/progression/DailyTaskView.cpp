/*
 * Builds the daily task panel and hands its nodes to the DailyTask object, which from then on
 * drives texts, marks and colours. Most graphics start out clear and become visible through Paint,
 * called once at the end and again on each repaint. The gift is built in its waiting state, with
 * its button and glow hidden until DailyTask reveals them. The click handler ties together the
 * claim, the taken look and the reward panel.
 */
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

// The view's colours follow its state as well as the theme, so every graphic is coloured by the
// daily tasks' Paint rather than by the theme's lists.
const kit::Tint kPainted = kit::Fixed(Color::Clear());

struct TaskRow {
    const char* key;
};
// Row i shows counter i of DailyTask, so these captions must keep the order of its counters.
constexpr TaskRow kTasks[3] = {{"Task without mistakes"}, {"Task wins"}, {"Task experience"}};

constexpr float kPad = 24;
constexpr float kHeader = 96;
constexpr float kRowH = 76;
constexpr float kRowGap = 14;
constexpr float kGiftW = 224;
constexpr float kMark = 52;

}  // namespace

namespace {
// Ties a node to its parent's size.
Node* Tie(Node* n, const engine::Anchors& a) {
    // Returns the node so that it can be created and anchored in one expression; the empty
    // rectangles below are replaced by these anchors.
    n->SetAnchors(a);
    return n;
}
}  // namespace

void BuildDailyTaskView(Node* holder, DailyTask& daily) {
    using engine::Anchors;
    // Three rows and the two gaps between them: 3 * 76 + 2 * 14 = 256.
    const float rowsH = 3 * kRowH + 2 * kRowGap;
    const float timerW = 190, untilW = 360;
    // The view takes the width its place is given; the gift keeps the right-hand end.
    daily._taskWindow = Tie(kit::Box(holder, "TaskWindow", {}, kPainted, 48), Anchors::Fill());
    Node* window = daily._taskWindow;

    // Space kept free right of the title: 36 + 190 + 12 + 360 = 598. The "New tasks in" label
    // begins there and ends 238 from the right edge, 12 short of the timer's start at 226.
    const float headerRight = 36 + timerW + 12 + untilW;
    Node* title = Tie(kit::KeyLabel(window, "Title", {}, "Daily tasks", 42, kPainted, Align::Left, true),
                      {0, 0, 1, 0, {36, 20, -headerRight, 84}});
    Node* until = Tie(kit::KeyLabel(window, "NewIn", {}, "New tasks in", 32, kPainted, Align::Right),
                      {1, 0, 1, 0, {-headerRight, 24, -(36 + timerW + 12), 80}});
    Node* timer = Tie(kit::Label(window, "Timer", {}, "", 36, kPainted, Align::Right, true),
                      {1, 0, 1, 0, {-(36 + timerW), 20, -36, 84}});
    timer->AddBehaviour<TaskTimer>();
    // The title must come first, because Paint gives entry 0 the stronger colour.
    daily._windowTexts = {title, until, timer};

    // The right edge stays 24 + 224 + 16 = 264 inside the window, which leaves a gap of 16 beside
    // the gift.
    daily._tasksRow = Tie(kit::Box(window, "TasksRow", {}, kPainted, 38),
                          {0, 0, 1, 0, {kPad, kHeader, -(kPad + kGiftW + 16), kHeader + rowsH}});
    Node* rows = Tie(kit::Column(daily._tasksRow, "Rows", {}, {.spacing = kRowGap, .padding = {}, .across = engine::Place::Stretch}),
                     Anchors::Fill());
    for (int i = 0; i < 3; ++i) {
        Node* row = kit::Box(rows, "Task" + std::to_string(i), {0, 0, 0, kRowH}, kPainted, kRowH / 2);
        // Centres the mark in the row: (76 - 52) / 2 = 12.
        const float markY = (kRowH - kMark) / 2;
        Node* ring = kit::Box(row, "Ring", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        ring->GetImage()->SetOutline(4);
        // Takes the same rectangle as the ring, so showing it covers the empty circle.
        Node* mark = kit::Box(row, "Check", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        // Must stay the mark's first child, since Paint recolours it through Child(0).
        kit::Icon(mark, "Icon", {8, 8, kMark - 16, kMark - 16}, "icon:check", kPainted);
        mark->SetActive(false);
        // The caption starts 16 past the mark (16 + 52 + 16 = 84) and stops 160 from the right,
        // where the count begins.
        Node* caption = Tie(kit::KeyLabel(row, "Caption", {}, kTasks[i].key, 32, kPainted, Align::Left),
                            {0, 0, 1, 1, {84, 0, -160, 0}});
        Node* count = Tie(kit::Label(row, "Count", {}, "", 34, kPainted, Align::Right, true), {1, 0, 1, 1, {-160, 0, -24, 0}});
        daily._tasksBackground[i] = row;
        daily._checkRings[i] = ring;
        daily._checkboxs[i] = mark;
        daily._taskCaptions[i] = caption;
        daily._numberOfActionsText[i] = count;
    }
    // These are the same nodes as _tasksBackground, so taking the gift dims all three rows.
    daily._backgroundReward = {daily._tasksBackground.begin(), daily._tasksBackground.end()};

    Node* giftArea = Tie(kit::Group(window, "Gift", {}), {1, 0, 1, 0, {-kPad - kGiftW, kHeader - 8, -kPad, kHeader + rowsH}});
    // Glow, picture and button are each centred in the 224 width: 17 + 190 + 17, 32 + 160 + 32 and
    // 22 + 180 + 22.
    daily._preopenGiftMenu = kit::Box(giftArea, "Glow", {17, 0, 190, 190}, kit::Fixed(Color::Bytes(255, 205, 70, 110)), 95);
    daily._closedGift = "rewards/gift";
    daily._openGift = "rewards/gift_open";
    daily._gift = kit::Icon(giftArea, "Picture", {32, 15, 160, 160}, daily._closedGift, kit::Fixed(Color::White()));
    // Fills the whole gift area, so a tap on the picture works as well as one on the button drawn
    // inside.
    daily._getSticker = Tie(kit::Group(giftArea, "Take", {}), Anchors::Fill());
    daily._preopenGift = kit::Box(daily._getSticker, "Open", {22, 196, 180, 64}, kit::Role::Accent, 32);
    kit::KeyLabel(daily._preopenGift, "Text", {0, 0, 180, 64}, "Open gift", 32, kit::Role::OnAccent, Align::Center, true);
    // The handlers below keep this raw pointer, so daily must outlive the view's callbacks.
    DailyTask* d = &daily;
    daily._getSticker->AddButton().onClick.AddListener([d] {
        // The claim is stored first; RewardWasGived then disables the button, so the gift is taken
        // once.
        d->GiveReward();
        d->RewardWasGived();
        if (Packs::instance) Packs::instance->ShowGiveReward();
    });
    daily._getSticker->SetActive(false);
    daily._preopenGiftMenu->SetActive(false);
    daily._preopenGift->SetActive(false);
    // The same alpha as kGiftWaiting in DailyTask.cpp; the two must change together.
    daily._gift->GetImage()->SetColor({1, 1, 1, 0.35f});

    kit::OnRepaint(holder, [d] { d->Paint(); });
    // Without this first call the graphics made with kPainted would stay clear until a repaint.
    d->Paint();
}
