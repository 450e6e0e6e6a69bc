/*
 * Drives the engine through its public calls and checks what comes back: lifecycle order, input
 * routing, layout results, toasts and text editing. The pattern is to build nodes under the root
 * of a local Engine, queue input or change a property, run Step, then assert. Input and
 * hidden-to-shown changes are checked after a Step because a frame has to pass before behaviours
 * see them. Small behaviours act as probes, turning callbacks into strings or counts that can be
 * compared. Input and Toast are reached through static calls that name no engine, yet stepping the
 * local one drives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Toast.h"

using namespace engine;

namespace {

// Writes one "tag:callback" entry per lifecycle call. Several recorders share one log, so the
// order across nodes can be compared as well as the order within one.
struct Recorder : Behaviour {
    std::vector<std::string>& log;
    std::string tag;
    Recorder(std::vector<std::string>& l, std::string t) : log(l), tag(std::move(t)) {}
    void Awake() override { log.push_back(tag + ":awake"); }
    void OnEnable() override { log.push_back(tag + ":enable"); }
    void Start() override { log.push_back(tag + ":start"); }
    // Repeated updates collapse into one entry only while nothing else was logged between them.
    // With two live recorders a second round would still show, as p, c, p, c.
    void Update() override { if (log.empty() || log.back() != tag + ":update") log.push_back(tag + ":update"); }
    void OnDisable() override { log.push_back(tag + ":disable"); }
    void OnDestroy() override { log.push_back(tag + ":destroy"); }
};

struct Pad : Behaviour {
    std::vector<std::string> events;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override { events.push_back("down " + std::to_string(int(e.position.x))); }
    void OnDrag(const PointerEvent& e) override { events.push_back("drag " + std::to_string(int(e.position.x))); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
};

}  // namespace

TEST(SceneTree, ShownOnlyWhenItAndEveryParentIsActive) {
    Engine e;
    Node* a = e.Root().CreateChild("a");
    Node* b = a->CreateChild("b");
    Node* c = b->CreateChild("c");
    EXPECT_TRUE(c->ActiveInHierarchy());
    a->SetActive(false);
    EXPECT_FALSE(c->ActiveInHierarchy());
    // Hiding an ancestor leaves the node's own flag alone, which is why the two queries differ
    // here.
    EXPECT_TRUE(c->ActiveSelf());
    // Switched off while its ancestor is already off, so that turning the ancestor back on must
    // not bring this node back with it.
    c->SetActive(false);
    a->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_FALSE(c->ActiveInHierarchy());
    Node loose("loose");
    EXPECT_FALSE(loose.ActiveInHierarchy());  // not under the scene
    EXPECT_EQ(e.Root().Find("a/b/c"), c);
    // A bare name is found at any depth, here three levels down, not just among direct children.
    EXPECT_EQ(e.Root().Find("c"), c);
}

TEST(SceneTree, LifecycleOrderShownBeforeStartedAndHiddenBeforeDestroyed) {
    // Declared before the engine so that it is destroyed after it: the recorders inside the
    // engine's tree hold a reference to this vector.
    std::vector<std::string> log;
    Engine e;
    Node* parent = e.Root().CreateChild("p");
    Node* child = parent->CreateChild("c");
    parent->AddBehaviour<Recorder>(log, "p");
    child->AddBehaviour<Recorder>(log, "c");
    Node* hidden = e.Root().CreateChild("h");
    hidden->SetActive(false);
    hidden->AddBehaviour<Recorder>(log, "h");
    e.Step(0.016f);
    // The hidden node is awakened but neither enabled, started nor updated. Both starts come
    // before the first update, and parents precede children.
    EXPECT_EQ(log, (std::vector<std::string>{"p:awake", "p:enable", "c:awake", "c:enable", "h:awake", "p:start",
                                             "c:start", "p:update", "c:update"}));
    log.clear();
    hidden->SetActive(true);
    e.Step(0.016f);
    // Start was held back until the first frame in which the node was active. It comes ahead of
    // the whole round of updates, not just its own.
    EXPECT_EQ(log, (std::vector<std::string>{"h:enable", "h:start", "p:update", "c:update", "h:update"}));
    log.clear();
    parent->SetActive(false);
    // No Step in between: hiding reports at once, and children go before their parent, the reverse
    // of enabling.
    EXPECT_EQ(log, (std::vector<std::string>{"c:disable", "p:disable"}));
    log.clear();
    Node::Destroy(hidden);
    EXPECT_EQ(log, (std::vector<std::string>{"h:disable", "h:destroy"}));
    EXPECT_EQ(e.Root().Find("h"), nullptr);  // gone from the tree at once
    e.Step(0.016f);
}

TEST(SceneTree, DestroyInsideAClickHandlerIsSafe) {
    Engine e;
    Node* panel = e.Root().CreateChild("panel");
    panel->SetRect(0, 0, 200, 200);
    Node* btn = panel->CreateChild("close");
    btn->SetRect(10, 10, 50, 50);
    // The handler destroys the panel that owns the button being clicked, so the listener's own
    // node goes away while the listener is running.
    btn->AddButton().onClick.AddListener([panel] { Node::Destroy(panel); });
    e.Tap({20, 20});
    e.Step(0.016f);
    EXPECT_EQ(e.Root().Find("panel"), nullptr);
    // One more frame after the removal, to show that nothing still reaches for the destroyed
    // nodes.
    e.Step(0.016f);
}

TEST(Input, TapsReachTheTopMostActiveInteractableButton) {
    Engine e;
    int under = 0, over = 0;
    Node* a = e.Root().CreateChild("under");
    a->SetRect(0, 0, 100, 100);
    a->AddButton().onClick.AddListener([&] { ++under; });
    Node* b = e.Root().CreateChild("over");
    // Spans 50 to 150 on both axes and the first button 0 to 100, so (75, 75) lies in both. The
    // later sibling counts as the one on top.
    b->SetRect(50, 50, 100, 100);
    b->AddButton().onClick.AddListener([&] { ++over; });

    e.Tap({75, 75});
    e.Step(0.016f);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    b->GetButton()->SetInteractable(false);  // still covers what lies beneath
    e.Tap({75, 75});
    e.Step(0.016f);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    // An inactive node covers nothing, unlike a non-interactable one, so the same tap now gets
    // through to the lower button.
    b->SetActive(false);
    e.Tap({75, 75});
    e.Step(0.016f);
    EXPECT_EQ(under, 1);

    // Released somewhere else: no click.
    e.PointerDown({10, 10});
    e.PointerUp({500, 500});
    e.Step(0.016f);
    EXPECT_EQ(under, 1);
}

TEST(Input, APressHandlerGetsItsDragsAndReleaseAndTogglesFlip) {
    Engine e;
    Node* strip = e.Root().CreateChild("strip");
    strip->SetRect(0, 1000, 900, 100);
    auto* pad = strip->AddBehaviour<Pad>();
    Node* digit = strip->CreateChild("digit1");
    digit->SetRect(0, 0, 100, 100);
    // The image gives the press something to land on above the strip. It has no handler of its
    // own, so the press goes up to the parent's Pad.
    digit->AddImage();
    e.PointerDown({50, 1050});
    e.PointerMove({150, 1050});
    // The strip ends at x 900 and y 1100. The drag still arrives because the press, not the
    // current position, decides who receives it.
    e.PointerMove({950, 1500});  // outside, still the same press
    e.PointerUp({950, 1500});
    e.Step(0.016f);
    EXPECT_EQ(pad->events, (std::vector<std::string>{"down 50", "drag 150", "drag 950", "up"}));

    Node* sw = e.Root().CreateChild("switch");
    sw->SetRect(0, 0, 100, 50);
    auto& t = sw->AddToggle();
    std::vector<bool> seen;
    t.onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    e.Tap({10, 10});
    e.Step(0.016f);
    e.Tap({10, 10});
    e.Step(0.016f);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Input, KeysAreSeenDuringTheFrameAfterTheyWereQueued) {
    Engine e;
    e.KeyDown({Key::Escape});
    // The key is only queued so far; it becomes visible once a Step begins its frame.
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    e.Step(0.016f);  // hooks run at frame end, after the key was visible; check via a behaviour
    struct Probe : Behaviour {
        int seen = 0;
        void Update() override { seen += Input::GetKeyDown(Key::Z, true); }
    };
    auto* p = e.Root().CreateChild("p")->AddBehaviour<Probe>();
    e.Step(0.016f);
    e.KeyDown({Key::Z, true});
    e.Step(0.016f);
    e.Step(0.016f);
    // Three frames ran: one before the key, one with it and one after. A total of 1 means the key
    // was down for a single frame and did not linger.
    EXPECT_EQ(p->seen, 1);
}

TEST(Layout, GridAndRowsPlaceActiveChildren) {
    Engine e;
    Node* grid = e.Root().CreateChild("grid");
    grid->SetRect(0, 0, 300, 300);
    auto& l = grid->AddLayout(LayoutKind::Grid);
    l.cellSize = {100, 100};
    l.columns = 3;
    for (int i = 0; i < 9; ++i) grid->CreateChild(std::to_string(i));
    Node* row = e.Root().CreateChild("row");
    row->SetRect(0, 400, 500, 100);
    row->AddLayout(LayoutKind::Horizontal).spacing = 10;
    for (int i = 0; i < 3; ++i) row->CreateChild("r" + std::to_string(i))->SetSize({100, 50});
    row->Child(1)->SetActive(false);
    e.Step(0.016f);
    // Cells fill row by row: index 4 is row 1, column 1 of three, and index 8 is row 2, column 2.
    EXPECT_EQ(grid->Child(4)->Position(), (Vec2{100, 100}));
    EXPECT_EQ(grid->Child(8)->Position(), (Vec2{200, 200}));
    // The hidden middle child takes neither width nor spacing. The two others need 100 + 10 + 100
    // = 210 of 500, leaving 145 on each side, so the last starts at 145 + 110 = 255. Across, (100
    // - 50) / 2 = 25.
    EXPECT_EQ(row->Child(0)->Position(), (Vec2{145, 25}));
    EXPECT_EQ(row->Child(2)->Position(), (Vec2{255, 25}));
}

TEST(Layout, ColumnsPlaceByPaddingAndPlaceAndAGrowingChildPushesTheNext) {
    // One way of placing the same three children, with the middle one hidden. The visible content
    // is 120 + 10 + 100 = 230 high, so "centred" starts at 10 + (470 - 230) / 2 = 130, and "end"
    // at 480 - 230 = 250. A hidden child that keeps its place adds its 100 and one more gap: 140 +
    // 110 = 250.
    struct Case {
        const char* name;
        engine::Place along, across;
        bool keepHidden;
        Vec2 first, second;  // positions of the first and last child
        float width;         // of the first child
    } cases[] = {
        {"centred", engine::Place::Center, engine::Place::Center, false, {155, 130}, {155, 260}, 100},
        {"start", engine::Place::Start, engine::Place::Start, false, {20, 10}, {20, 140}, 100},
        {"end", engine::Place::End, engine::Place::End, false, {290, 250}, {290, 380}, 100},
        {"stretched", engine::Place::Start, engine::Place::Stretch, false, {20, 10}, {20, 140}, 370},
        {"hidden keeps its place", engine::Place::Start, engine::Place::Start, true, {20, 10}, {20, 250}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        Node* column = e.Root().CreateChild("column");
        column->SetRect(0, 0, 400, 500);
        auto& l = column->AddLayout(LayoutKind::Vertical);
        // Left, top, right, bottom, as the expected positions show: 20 and 10 at the start, while
        // 10 and 20 are kept free at the end. That leaves 370 by 470 inside the column.
        l.padding = {20, 10, 10, 20};
        l.spacing = 10;
        l.along = c.along;
        l.across = c.across;
        l.keepHiddenPlaces = c.keepHidden;
        for (int i = 0; i < 3; ++i) column->CreateChild("c" + std::to_string(i))->SetSize({100, 100});
        column->Child(1)->SetActive(false);
        // Grown after creation, so the next visible child has to move down by the extra 20.
        column->Child(0)->SetSize({100, 120});
        e.Step(0.016f);
        EXPECT_EQ(column->Child(0)->Position(), c.first);
        EXPECT_EQ(column->Child(2)->Position(), c.second);
        EXPECT_EQ(column->Child(0)->Size().x, c.width);
    }
}

TEST(Layout, AnchorsFollowTheParentsSize) {
    Engine e;
    Node* screen = e.Root().CreateChild("screen");
    screen->SetRect(0, 0, 1000, 2000);
    Node* card = screen->CreateChild("card");
    card->SetAnchors(engine::Anchors::Centered({600, 400}, {0, -100}));
    Node* bar = screen->CreateChild("bar");
    bar->SetAnchors(engine::Anchors::Bottom(180));
    Node* fill = screen->CreateChild("fill");
    fill->SetAnchors(engine::Anchors::Fill(engine::Insets::All(40)));
    // Centring gives (1000 - 600) / 2 = 200 and (2000 - 400) / 2 = 800, and the offset lifts the
    // latter to 700.
    EXPECT_EQ(card->WorldRect(), (engine::Rect{200, 700, 600, 400})) << "placed as soon as it is anchored";
    screen->SetSize({800, 1000});
    e.Step(0.016f);
    // After the resize the same anchors give 100 and 300 - 100 = 200; the card keeps its size,
    // while the bar and the fill take theirs from the parent.
    EXPECT_EQ(card->WorldRect(), (engine::Rect{100, 200, 600, 400}));
    EXPECT_EQ(bar->WorldRect(), (engine::Rect{0, 820, 800, 180}));
    EXPECT_EQ(fill->WorldRect(), (engine::Rect{40, 40, 720, 920}));
}

TEST(Toast, ShowsForItsTimeInRealTime) {
    Engine e;
    // Game time stands still, so the toast can only expire if it counts real time.
    e.SetTimeScale(0);
    Toast::Show("Press back again to quit game", 1.5f);
    EXPECT_EQ(Toast::Current(), "Press back again to quit game");
    e.RunFor(1.4);
    EXPECT_EQ(Toast::Current(), "Press back again to quit game");
    // 1.4 + 0.2 = 1.6 seconds in all, just past the 1.5 asked for.
    e.RunFor(0.2);
    EXPECT_EQ(Toast::Current(), "");
}

TEST(Toast, TakesNoTapFromWhatLiesUnderIt) {
    Engine e;
    e.Step(0.016f);
    Node* button = e.Root().CreateChild("Paste");
    button->SetRect(0, 1700, kCanvasWidth, 220);
    int taps = 0;
    button->AddButton().onClick.AddListener([&] { ++taps; });
    Toast::Show("Puzzle copied", 2.5f);
    e.Step(0.016f);
    const Rect toast = e.Overlay().Find("Toast")->WorldRect();
    // Guards the test itself: if the toast did not overlap the button, the tap below would prove
    // nothing.
    ASSERT_TRUE(button->WorldRect().Contains(toast.Center()));
    e.Tap(toast.Center());
    e.Step(0.016f);
    EXPECT_EQ(taps, 1);
}

TEST(Input, AFocusedFieldTakesTypedTextAndItsEditingKeys) {
    Engine e;
    Node* name = e.Root().CreateChild("nickname");
    name->SetRect(0, 0, 400, 100);
    auto& field = name->AddInputField();
    field.SetCharacterLimit(5);
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& v) { ended.push_back(v); });
    // Counts the keys that reach ordinary behaviours, to tell which ones the focused field kept
    // for itself.
    struct Board : Behaviour {
        int keys = 0;
        void Update() override { keys += static_cast<int>(Input::KeysDown().size()); }
    };
    auto* board = e.Root().CreateChild("board")->AddBehaviour<Board>();

    e.TextInput("Ёжик");  // nobody focused: dropped
    e.Step(0.016f);
    EXPECT_EQ(field.Value(), "");

    e.Tap({10, 10});
    e.Step(0.016f);
    EXPECT_TRUE(field.Focused());
    // Text and key share a frame and must apply in the order queued. The limit of 5 keeps "Ёжик4"
    // and Backspace then takes the 4; the other way round, the 4 would stay. Counting bytes would
    // fail too, as the four letters alone take 8 in UTF-8.
    e.TextInput("Ёжик42");
    e.KeyDown({Key::Backspace});
    e.Step(0.016f);
    EXPECT_EQ(field.Value(), "Ёжик");  // five code points at most, then one erased
    EXPECT_EQ(board->keys, 0);          // the board never saw the Backspace

    e.KeyDown({Key::Return});
    e.Step(0.016f);
    EXPECT_FALSE(field.Focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ёжик"}));

    e.Tap({10, 10});
    e.Step(0.016f);
    e.Tap({900, 900});  // pressing elsewhere ends editing
    e.Step(0.016f);
    EXPECT_FALSE(field.Focused());
    // Ending the edit by a press elsewhere reports as well, even though the text did not change
    // this time.
    EXPECT_EQ(ended.size(), 2u);
    e.KeyDown({Key::Backspace});
    e.Step(0.016f);
    // With no field focused the key reaches the board. The total being 1 also shows that the
    // earlier Return never did.
    EXPECT_EQ(board->keys, 1);
}
