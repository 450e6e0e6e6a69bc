// What lets the window sleep: nothing is due while a clock loop is idle, the steps it does take
// keep their beat, and frames without changes do no layout or update work they need not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"

using namespace engine;

namespace {

struct Owner : Behaviour {};

bool g_paused = false;

// A clock as the game has one: a step each real second that counts only while running.
Sequence Clock(std::shared_ptr<std::vector<double>> ticks) {
    for (;;) {
        if (!g_paused) ticks->push_back(Engine::Current().RealTime());
        co_await WaitRealSeconds{1, [] { return g_paused; }};
    }
}

}  // namespace

TEST(IdleWaits, NothingIsDueWhileTheStepWouldDoNothing) {
    Engine engine;
    auto* owner = engine.Root().CreateChild("Clock")->AddBehaviour<Owner>();
    auto ticks = std::make_shared<std::vector<double>>();
    g_paused = true;
    owner->StartSequence(Clock(ticks));
    engine.Step(0);
    EXPECT_TRUE(std::isinf(engine.SecondsUntilDue())) << "a paused clock never needs the loop to wake";
    EXPECT_FALSE(engine.NeedsNextFrame());
    g_paused = false;
    EXPECT_NEAR(engine.SecondsUntilDue(), 1.0, 1e-6);
}

TEST(IdleWaits, TicksKeepTheirBeatWhetherTheLoopWokeForTheIdleOnesOrNot) {
    // The same clock in two engines: one stepped every frame, one only when something happens
    // (as the sleeping window does), paused for a while and resumed at the same moment.
    auto run = [](bool everyFrame) {
        Engine engine;
        auto* owner = engine.Root().CreateChild("Clock")->AddBehaviour<Owner>();
        auto ticks = std::make_shared<std::vector<double>>();
        g_paused = false;
        owner->StartSequence(Clock(ticks));
        engine.RunFor(2.5, 10);      // running: ticks at 0, 1, 2
        g_paused = true;
        if (everyFrame) {
            engine.RunFor(4.2, 10);
        } else {
            EXPECT_TRUE(std::isinf(engine.SecondsUntilDue()));
            engine.Step(4.2f);       // asleep through the pause: one late frame
        }
        g_paused = false;            // resumed at 6.7 s
        engine.RunFor(2.0, 10);      // next ticks on the beat: 7, 8
        return *ticks;
    };
    std::vector<double> awake = run(true), asleep = run(false);
    ASSERT_EQ(awake.size(), 5u);
    ASSERT_EQ(asleep.size(), awake.size());
    for (std::size_t i = 0; i < awake.size(); ++i) {
        EXPECT_NEAR(awake[i], static_cast<double>(i < 3 ? i : i + 4), 1e-3) << i;
        // Within the frame the beat falls in (frames are 0.1 s apart here).
        EXPECT_NEAR(asleep[i], awake[i], 0.11) << i;
    }
}

namespace {

// Counts its passes; each waits a second of game time, idle while `g_hidden` holds.
bool g_hidden = false;
Sequence Countdown(std::shared_ptr<std::vector<double>> passes) {
    for (;;) {
        passes->push_back(Engine::Current().Time());
        co_await WaitSeconds{1, [] { return g_hidden; }};
    }
}

// What each frame saw: its game time step and the keys that reached it.
struct FrameLog : Behaviour {
    std::vector<float> deltas;
    std::vector<std::size_t> keys;
    void Update() override {
        deltas.push_back(Engine::Current().DeltaTime());
        keys.push_back(Input::KeysDown().size());
    }
};

}  // namespace

// The loop sleeps until a game-time deadline however far it is, and the wake-up makes the whole
// sleep up in frames of at most a quarter of a second; a stall still counts for one frame's cap.
TEST(IdleWaits, ASleepTowardsAGameTimeDeadlineEndsAtItInOneWakeUp) {
    Engine engine;
    auto* owner = engine.Root().CreateChild("Countdown")->AddBehaviour<Owner>();
    auto* frames = engine.Root().CreateChild("Frames")->AddBehaviour<FrameLog>();
    auto passes = std::make_shared<std::vector<double>>();
    g_hidden = false;
    owner->StartSequence(Countdown(passes));
    engine.Step(0);
    ASSERT_EQ(passes->size(), 1u);
    const double due = engine.SecondsUntilDue();
    EXPECT_NEAR(due, 1.0, 1e-6) << "the next pass, not a quarter of a second";

    frames->deltas.clear();
    engine.KeyDown({Key::A, false, false});
    engine.StepAfterSleep(due + 0.001, due);
    EXPECT_EQ(passes->size(), 2u) << "one wake-up, one pass";
    EXPECT_NEAR(engine.Time(), 1.0, 1e-3);
    ASSERT_FALSE(frames->deltas.empty());
    for (float d : frames->deltas) EXPECT_LE(d, 0.25f + 1e-6f);
    EXPECT_EQ(frames->keys.back(), 1u) << "the key that woke the loop comes in the last frame";
    EXPECT_EQ(std::count(frames->keys.begin(), frames->keys.end(), 1u), 1);

    struct Case {
        const char* what;
        double real, planned, gameAfter;
    } cases[] = {
        {"a stall while awake", 5.0, 0, 0.25},
        {"an hour asleep past a one-second plan (a suspended laptop): the second alone", 3600, 1.0, 1.0},
        {"woken early by an event: what passed is no stall", 0.6, 1.0, 0.6},
        {"nothing was due: asleep until an event, capped as a stall", 40, INFINITY, 0.25},
    };
    for (const Case& c : cases) {
        double before = engine.Time();
        engine.StepAfterSleep(c.real, c.planned);
        EXPECT_NEAR(engine.Time() - before, c.gameAfter, 1e-3) << c.what;
    }
}

TEST(IdleWaits, AnIdleGameTimeWaitWakesNothingAndRunsAsSoonAsItIsNotIdle) {
    Engine engine;
    auto* owner = engine.Root().CreateChild("Countdown")->AddBehaviour<Owner>();
    auto passes = std::make_shared<std::vector<double>>();
    g_hidden = false;
    owner->StartSequence(Countdown(passes));
    engine.Step(0);
    g_hidden = true;
    EXPECT_TRUE(std::isinf(engine.SecondsUntilDue())) << "nothing anyone sees is due";
    engine.RunFor(3.5, 10);  // frames for other reasons: the pass waits on
    EXPECT_EQ(passes->size(), 1u);
    g_hidden = false;
    engine.Step(0.01f);
    ASSERT_EQ(passes->size(), 2u) << "in the first frame it is seen again";
    EXPECT_NEAR(passes->back(), 3.51, 1e-3);
    EXPECT_NEAR(engine.SecondsUntilDue(), 1.0, 1e-3) << "and a second on from then";
}

TEST(FrameWork, ANodeIsInSightUnlessAShownCoverIsDrawnAfterIt) {
    Engine engine;
    Node* screen = engine.Root().CreateChild("Screen");
    Node* text = screen->CreateChild("Panel")->CreateChild("Text");
    Node* below = engine.Root().CreateChild("Below");
    below->SetAsLastSibling();
    screen->SetAsLastSibling();  // drawn after Below: a cover there hides nothing of Screen
    Node* inside = below->CreateChild("Inside");
    below->CreateChild("Page")->SetCoversBelow(true);
    EXPECT_TRUE(text->InSight());
    EXPECT_FALSE(inside->InSight()) << "drawn before the page, in its parent";

    Node* holder = engine.Root().CreateChild("Holder");  // drawn last, holding a page of its own
    Node* page = holder->CreateChild("Page");
    page->SetCoversBelow(true);
    EXPECT_FALSE(text->InSight());
    EXPECT_TRUE(page->CreateChild("Title")->InSight()) << "what is on the page";
    page->SetActive(false);
    EXPECT_TRUE(text->InSight()) << "a hidden page covers nothing";
    engine.Overlay().CreateChild("Toast")->SetCoversBelow(true);
    EXPECT_FALSE(text->InSight()) << "the overlay lies over the whole scene";
    screen->SetActive(false);
    EXPECT_FALSE(text->InSight());
}

TEST(FrameWork, LayoutSettingsChangedInPlaceStillApplyNextFrame) {
    Engine engine;
    Node* row = engine.Root().CreateChild("Row");
    row->SetRect(0, 0, 1000, 100);
    auto& layout = row->AddLayout(LayoutKind::Horizontal);
    layout.along = engine::Place::Start;
    layout.across = engine::Place::Start;
    Node* a = row->CreateChild("A");
    Node* b = row->CreateChild("B");
    a->SetSize({100, 100});
    b->SetSize({100, 100});
    engine.Step(1 / 60.0f);
    EXPECT_EQ(b->Position().x, 100);
    engine.Step(1 / 60.0f);
    // Written straight into the settings, with no change to the tree: the next frame applies it.
    layout.spacing = 50;
    engine.Step(1 / 60.0f);
    EXPECT_EQ(b->Position().x, 150);
    // A text change is no reason for a layout, but a size change is.
    b->AddText().SetText("x");
    a->SetSize({200, 100});
    engine.Step(1 / 60.0f);
    EXPECT_EQ(b->Position().x, 250);
}

TEST(FrameWork, ActivityFollowsEveryChangeOfTheTree) {
    Engine engine;
    Node* panel = engine.Root().CreateChild("Panel");
    Node* child = panel->CreateChild("Child");
    EXPECT_TRUE(child->ActiveInHierarchy());
    panel->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    Node* other = engine.Root().CreateChild("Other");
    child->SetParent(other);
    EXPECT_TRUE(child->ActiveInHierarchy());
    other->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    auto loose = std::make_unique<Node>("Loose");
    EXPECT_FALSE(loose->CreateChild("Inner")->ActiveInHierarchy()) << "a subtree outside the engine is never shown";
}

namespace {

struct Ticker : Behaviour {
    std::vector<std::string>& log;
    std::string tag;
    Node* destroyOnUpdate = nullptr;
    Ticker(std::vector<std::string>& l, std::string t) : log(l), tag(std::move(t)) {}
    void Start() override { log.push_back(tag + " starts"); }
    void Update() override {
        log.push_back(tag);
        if (destroyOnUpdate) Node::Destroy(std::exchange(destroyOnUpdate, nullptr));
    }
};

}  // namespace

// A frame calls only the components that have work, but in the order they were made, whenever
// each one started; one shown or switched on later starts in the next frame.
TEST(FrameWork, ComponentsUpdateInCreationOrderWhenEverTheyStarted) {
    Engine engine;
    std::vector<std::string> log;
    Node* hidden = engine.Root().CreateChild("Hidden");
    hidden->SetActive(false);
    auto* first = hidden->AddBehaviour<Ticker>(log, "first");
    auto* second = engine.Root().CreateChild("Shown")->AddBehaviour<Ticker>(log, "second");
    auto* third = engine.Root().CreateChild("Off")->AddBehaviour<Ticker>(log, "third");
    third->SetEnabled(false);
    for (int i = 0; i < 20; ++i) engine.Root().CreateChild("Idle")->AddBehaviour<Owner>();

    engine.Step(1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"second starts", "second"}));
    EXPECT_FALSE(engine.NeedsNextFrame()) << "nothing left that could start";

    log.clear();
    hidden->SetActive(true);
    EXPECT_TRUE(engine.NeedsNextFrame());
    engine.Step(1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first starts", "first", "second"}));

    log.clear();
    third->SetEnabled(true);
    EXPECT_TRUE(engine.NeedsNextFrame()) << "switched on: it starts next frame";
    engine.Step(1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"third starts", "first", "second", "third"}));

    log.clear();
    first->destroyOnUpdate = second->node();
    engine.Step(1 / 60.0f);
    engine.Step(1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "first", "third"})) << "one destroyed in a frame is skipped";
    EXPECT_FALSE(engine.NeedsNextFrame());
}
