/*
 * Builds the daily task view and keeps it in step with the DailyTask it is given.
 * BuildDailyTaskView makes the nodes, stores them in the view's fields and ends with a first Draw.
 * From then on DailyTask::changed runs Draw, which sets counts, ticks and gift and finishes with
 * Paint, while a theme repaint runs Paint alone. Both read the gift state afresh on every call, so
 * the view stores no progress of its own.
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

// The view's colours follow the tasks' state as well as the theme, so every graphic is coloured
// by the view's Paint rather than by the theme's lists.
const kit::Tint kPainted = kit::Fixed(Color::Clear());

struct TaskRow {
    const char* key;
};
// The order is that of the task indices: row i shows this caption beside Counter(i), Target(i) and
// _taskComplete[i].
constexpr TaskRow kTasks[3] = {{"Task without mistakes"}, {"Task wins"}, {"Task experience"}};

constexpr float kPad = 24;
constexpr float kHeader = 96;
constexpr float kRowH = 76;
constexpr float kRowGap = 14;
constexpr float kGiftW = 224;
constexpr float kMark = 52;

// Texts on the completed colours: the light window and the strong green of a finished task.
const Color kOnCompletedWindow = Color::Bytes(22, 70, 30);
const Color kOnCompletedWindowSubtle = Color::Bytes(46, 104, 56);
const Color kOnCompletedTask = Color::Bytes(8, 40, 14);
// The gift waits dimmed until the three tasks are done.
constexpr float kGiftWaiting = 0.35f;
constexpr float kGiftTaken = 0.15f;
constexpr float kTakenBackground = 0.5f;

// Ties a node to its parent's size.
Node* Tie(Node* n, const engine::Anchors& a) {
    n->SetAnchors(a);
    return n;
}

// Like the two helpers below, it skips a null node, as the view's node fields stay null until they
// are built.
void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

// Replaces the alpha along with the colour, so a fade set earlier does not survive a repaint.
void Colour(Node* n, Color c) {
    if (!n) return;
    if (auto* img = n->GetImage()) img->SetColor(c);
    if (auto* t = n->GetText()) t->SetColor(c);
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

void DailyTaskView::Awake() {
    instance = this;
    onChanged_ = DailyTask::changed.Subscribe([this] { Draw(); });
}

DailyTaskView::~DailyTaskView() {
    // A newer view may have taken the pointer over, and it must keep it when this one goes.
    if (instance == this) instance = nullptr;
}

void DailyTaskView::Draw() {
    // daily is set only after the behaviour was added to its node, so a change raised before that
    // draws nothing.
    if (!daily) return;
    for (int i = 0; i < 3; ++i) {
        // With a target of 5, a count of 3 reads "3/5" and a count of 5 leaves the text empty.
        int count = daily->Counter(i), target = daily->Target(i);
        // A finished task shows its tick in place of its count.
        SetText(_numberOfActionsText[i], count >= target ? "" : std::to_string(count) + "/" + std::to_string(target));
        Show(_checkboxs[i], daily->_taskComplete[i]);
    }
    const DailyTask::Gift gift = daily->gift();
    const bool offered = gift == DailyTask::Gift::Offered;
    Show(_getSticker, offered);
    Show(_preopenGift, offered);
    Show(_preopenGiftMenu, offered);
    // Hidden while it waits; offered it takes a press, taken it takes none.
    if (_getSticker && _getSticker->GetButton() && gift != DailyTask::Gift::Waiting)
        _getSticker->GetButton()->SetInteractable(offered);
    if (_gift && _gift->GetImage()) {
        bool taken = gift == DailyTask::Gift::Taken;
        _gift->GetImage()->SetSprite(taken ? _openGift : _closedGift);
        // Full strength when offered, 0.15 with the open picture once taken, 0.35 with the closed
        // one while waiting.
        _gift->GetImage()->SetColor(WithAlpha(Color::White(), offered ? 1 : taken ? kGiftTaken : kGiftWaiting));
    }
    // Comes last on each draw because the colours depend on the gift state as well as on the
    // theme.
    Paint();
}

void DailyTaskView::Paint() {
    const kit::Palette p = kit::Colors();
    const DailyTask::Gift gift = daily ? daily->gift() : DailyTask::Gift::Waiting;
    // True for an offered gift and for a taken one, so the completed colours stay after the gift
    // is opened.
    const bool done = gift != DailyTask::Gift::Waiting;
    Colour(_taskWindow, done ? kCompletedWindow : p.card);
    Colour(_tasksRow, done ? kCompletedWindow : p.card);
    // Entry 0 is the title and takes the strong text colour; the entries after it take the subtle
    // one.
    for (std::size_t k = 0; k < _windowTexts.size(); ++k)
        Colour(_windowTexts[k], done ? (k == 0 ? kOnCompletedWindow : kOnCompletedWindowSubtle) : (k == 0 ? p.text : p.subtle));
    for (int i = 0; i < 3; ++i) {
        Color background = done ? kCompletedTask : p.cardAlt;
        Colour(_tasksBackground[i], background);
        Colour(_taskCaptions[i], done ? kOnCompletedTask : p.text);
        Colour(_numberOfActionsText[i], done ? kOnCompletedTask : p.text);
        Colour(_checkRings[i], done ? kOnCompletedTask : p.subtle);
        // A finished task's mark: green on the page, white on the green of a finished day.
        if (Node* mark = _checkboxs[i]) {
            Colour(mark, done ? Color::White() : kCompletedTask);
            // The tick icon is the mark's first child and takes the opposite colour of its disc,
            // so it stays visible in both states.
            Colour(mark->Child(0), done ? kCompletedTask : Color::White());
        }
    }
    // A taken gift leaves the day's green faded.
    if (gift == DailyTask::Gift::Taken)
        for (Node* n : _backgroundReward)
            if (n && n->GetImage()) n->GetImage()->SetColor(WithAlpha(n->GetImage()->GetColor(), kTakenBackground));
}

// The view keeps a pointer to daily and the button handler a reference, so daily must outlive
// both.
DailyTaskView* BuildDailyTaskView(Node* holder, DailyTask& daily) {
    auto* view = holder->AddBehaviour<DailyTaskView>();
    view->daily = &daily;
    using engine::Anchors;
    // Three rows and two gaps: 3 * 76 + 2 * 14 = 256.
    const float rowsH = 3 * kRowH + 2 * kRowGap;
    const float timerW = 190, untilW = 360;
    // The view takes the width its place is given; the gift keeps the right-hand end.
    view->_taskWindow = Tie(kit::Box(holder, "TaskWindow", {}, kPainted, 48), Anchors::Fill());
    Node* window = view->_taskWindow;

    // Measured from the window's right edge: 36 + 190 + 12 + 360 = 598. The title ends there, and
    // the "New tasks in" text runs from 598 to 238, leaving 12 before the timer.
    const float headerRight = 36 + timerW + 12 + untilW;
    Node* title = Tie(kit::KeyLabel(window, "Title", {}, "Daily tasks", 42, kPainted, Align::Left, true),
                      {0, 0, 1, 0, {36, 20, -headerRight, 84}});
    Node* until = Tie(kit::KeyLabel(window, "NewIn", {}, "New tasks in", 32, kPainted, Align::Right),
                      {1, 0, 1, 0, {-headerRight, 24, -(36 + timerW + 12), 80}});
    Node* timer = Tie(kit::Label(window, "Timer", {}, "", 36, kPainted, Align::Right, true),
                      {1, 0, 1, 0, {-(36 + timerW), 20, -36, 84}});
    timer->AddBehaviour<TaskTimer>();
    view->_windowTexts = {title, until, timer};

    // The right edge stops 24 + 224 + 16 = 264 short of the window's, which leaves a gap of 16 to
    // the gift area.
    view->_tasksRow = Tie(kit::Box(window, "TasksRow", {}, kPainted, 38),
                          {0, 0, 1, 0, {kPad, kHeader, -(kPad + kGiftW + 16), kHeader + rowsH}});
    Node* rows = Tie(kit::Column(view->_tasksRow, "Rows", {}, {.spacing = kRowGap, .padding = {}, .across = engine::Place::Stretch}),
                     Anchors::Fill());
    for (int i = 0; i < 3; ++i) {
        Node* row = kit::Box(rows, "Task" + std::to_string(i), {0, 0, 0, kRowH}, kPainted, kRowH / 2);
        // Centres the mark in the row: (76 - 52) / 2 = 12. Ring and mark share one rectangle, so
        // the tick takes the ring's place exactly.
        const float markY = (kRowH - kMark) / 2;
        Node* ring = kit::Box(row, "Ring", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        ring->GetImage()->SetOutline(4);
        Node* mark = kit::Box(row, "Check", {16, markY, kMark, kMark}, kPainted, kMark / 2);
        kit::Icon(mark, "Icon", {8, 8, kMark - 16, kMark - 16}, "icon:check", kPainted);
        mark->SetActive(false);
        Node* caption = Tie(kit::KeyLabel(row, "Caption", {}, kTasks[i].key, 32, kPainted, Align::Left),
                            {0, 0, 1, 1, {84, 0, -160, 0}});
        Node* count = Tie(kit::Label(row, "Count", {}, "", 34, kPainted, Align::Right, true), {1, 0, 1, 1, {-160, 0, -24, 0}});
        view->_tasksBackground[i] = row;
        view->_checkRings[i] = ring;
        view->_checkboxs[i] = mark;
        view->_taskCaptions[i] = caption;
        view->_numberOfActionsText[i] = count;
    }
    // The same row nodes again: Paint first gives them their full colour, then fades them through
    // this list once the gift is taken.
    view->_backgroundReward = {view->_tasksBackground.begin(), view->_tasksBackground.end()};

    Node* giftArea = Tie(kit::Group(window, "Gift", {}), {1, 0, 1, 0, {-kPad - kGiftW, kHeader - 8, -kPad, kHeader + rowsH}});
    view->_preopenGiftMenu = kit::Box(giftArea, "Glow", {17, 0, 190, 190}, kit::Fixed(Color::Bytes(255, 205, 70, 110)), 95);
    view->_closedGift = "rewards/gift";
    view->_openGift = "rewards/gift_open";
    view->_gift = kit::Icon(giftArea, "Picture", {32, 15, 160, 160}, view->_closedGift, kit::Fixed(Color::White()));
    // Fills the whole gift area, so a press on the picture counts too. The "Open gift" label is
    // its child and disappears with it.
    view->_getSticker = Tie(kit::Group(giftArea, "Take", {}), Anchors::Fill());
    view->_preopenGift = kit::Box(view->_getSticker, "Open", {22, 196, 180, 64}, kit::Role::Accent, 32);
    kit::KeyLabel(view->_preopenGift, "Text", {0, 0, 180, 64}, "Open gift", 32, kit::Role::OnAccent, Align::Center, true);
    view->_getSticker->AddButton().onClick.AddListener([&daily] {
        daily.GiveReward();
        daily.RewardWasGived();
        if (Packs::instance) Packs::instance->ShowGiveReward();
    });

    kit::OnRepaint(holder, [view] { view->Paint(); });
    // Needs all the fields filled in. The painted nodes were made with a clear colour and the
    // counts empty, so this gives them their first look.
    view->Draw();
    return view;
}
