/*
 * Tests timed sequences, delayed calls and tweens by moving an Engine's clock by hand through Step
 * and RunFor. An Owner on a child node starts coroutine sequences, which run to their first
 * co_await inside StartSequence and resume as later frames are stepped. The sequences report
 * through counters: steps shows how often a body ran on, and a FrameProbe shows when its frame was
 * destroyed. The tween tests read the node's colour, position or rotation between runs instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Engine.h"

using namespace engine;

namespace {

struct Recorder : Behaviour {
    std::vector<std::string>* log = nullptr;
    void Awake() override { log->push_back("awake"); }
    void OnEnable() override { log->push_back("enable"); }
    void Start() override { log->push_back("start"); }
    void OnDisable() override { log->push_back("disable"); }
    void OnDestroy() override { log->push_back("destroy"); }
};

struct Owner : Behaviour {};

// Counts the steps a sequence got through; the counter outlives the frame.
Sequence Ticker(std::shared_ptr<int> steps, float wait, bool real) {
    // The loop has no exit, so the sequence lasts until its frame is destroyed. Counting comes
    // before waiting, so after n finished waits the counter holds n + 1.
    for (;;) {
        ++*steps;
        if (real) co_await WaitRealSeconds{wait};
        else co_await WaitSeconds{wait};
    }
}

// Holds an object whose destructor records that the frame was destroyed.
struct FrameProbe {
    std::shared_ptr<int> destroyed;
    ~FrameProbe() { ++*destroyed; }
};
Sequence Probed(std::shared_ptr<int> destroyed, std::shared_ptr<int> steps) {
    // Initialised in place from the shared pointer; a copied probe would add a second count when
    // it was destroyed.
    FrameProbe probe{destroyed};
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

}  // namespace

TEST(Scheduler, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    Engine e;
    auto* owner = e.Root().CreateChild("o")->AddBehaviour<Owner>();
    auto game = std::make_shared<int>(0), real = std::make_shared<int>(0);
    owner->StartSequence(Ticker(game, 1.0f, false));
    owner->StartSequence(Ticker(real, 1.0f, true));
    EXPECT_EQ(*game, 1);  // the first step runs at once
    EXPECT_EQ(*real, 1);

    // Three one-second waits end within three seconds, taking each counter from 1 to 4.
    e.RunFor(3.0, 10);
    EXPECT_EQ(*game, 4);
    EXPECT_EQ(*real, 4);

    e.SetTimeScale(0.5f);
    e.RunFor(4.0, 10);
    EXPECT_EQ(*game, 6);  // four real seconds are two game seconds
    EXPECT_EQ(*real, 8);

    // At scale zero game time stands still: the game count stays at 6 while two more real seconds
    // take the other from 8 to 10.
    e.SetTimeScale(0);
    e.RunFor(2.0, 10);
    EXPECT_EQ(*game, 6);
    EXPECT_EQ(*real, 10);
}

TEST(Scheduler, WaitsResumeOnTheFrameTheyAreDueNotBefore) {
    Engine e;
    auto* owner = e.Root().CreateChild("o")->AddBehaviour<Owner>();
    auto steps = std::make_shared<int>(0);
    owner->StartSequence(Ticker(steps, 0.05f, false));
    // Four steps reach 0.04 s, one short of the wait. Sums of 0.01f need not equal 0.05f exactly,
    // so the fifth step also checks that rounding does not cost an extra frame.
    for (int i = 0; i < 4; ++i) e.Step(0.01f);
    EXPECT_EQ(*steps, 1);
    e.Step(0.01f);  // 0.05 s reached exactly
    EXPECT_EQ(*steps, 2);
}

TEST(Scheduler, ConditionAndFrameWaits) {
    Engine e;
    auto* owner = e.Root().CreateChild("o")->AddBehaviour<Owner>();
    bool go = false;
    int stage = 0;
    // State comes in as parameters, not captures: the coroutine frame keeps its parameters, while
    // the lambda object dies at the end of this statement and its captures would dangle at the
    // first resume.
    owner->StartSequence([](bool& go, int& stage) -> Sequence {
        stage = 1;
        co_await NextFrame{};
        stage = 2;
        co_await WaitUntil{[&go] { return go; }};
        stage = 3;
    }(go, stage));
    EXPECT_EQ(stage, 1);
    e.Step(0.016f);
    EXPECT_EQ(stage, 2);
    e.Step(0.016f);
    EXPECT_EQ(stage, 2);
    go = true;
    e.Step(0.016f);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(e.Tasks().RunningSequences(), 0u);
}

TEST(Scheduler, HidingOrDestroyingTheOwnerStopsAndFreesItsSequences) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "hide");
        Engine e;
        Node* n = e.Root().CreateChild("o");
        auto* owner = n->AddBehaviour<Owner>();
        auto freed = std::make_shared<int>(0), steps = std::make_shared<int>(0);
        owner->StartSequence(Probed(freed, steps));
        e.Step(0.016f);
        EXPECT_EQ(*steps, 2);
        if (destroy) Node::Destroy(n);
        else n->SetActive(false);
        // Checked before any further step, so the frame must be gone by the time Destroy or
        // SetActive returns.
        EXPECT_EQ(*freed, 1);
        e.RunFor(0.5);
        EXPECT_EQ(*steps, 2);
        EXPECT_EQ(e.Tasks().RunningSequences(), 0u);
    }
}

TEST(Scheduler, ASequenceThatHidesItsOwnObjectIsFreedWhenItYields) {
    Engine e;
    Node* n = e.Root().CreateChild("o");
    auto* owner = n->AddBehaviour<Owner>();
    auto freed = std::make_shared<int>(0);
    int after = 0;
    owner->StartSequence([](Node* n, std::shared_ptr<int> freed, int& after) -> Sequence {
        FrameProbe probe{freed};
        co_await NextFrame{};
        n->SetActive(false);  // stops this very sequence while it runs
        ++after;
        co_await NextFrame{};
        ++after;
    }(n, freed, after));
    e.RunFor(0.2);
    // The body runs on from SetActive to its next co_await, so the first increment happens. The
    // frame is freed there, and the second increment is not reached.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(*freed, 1);
}

TEST(Scheduler, StopByHandleFromAnotherSequenceAndEngineTeardownFreeFrames) {
    // Declared outside the engine's scope so that the count can still be read after teardown.
    auto freed = std::make_shared<int>(0);
    {
        Engine e;
        auto* owner = e.Root().CreateChild("o")->AddBehaviour<Owner>();
        auto steps = std::make_shared<int>(0);
        TaskId a = owner->StartSequence(Probed(freed, steps));
        owner->StartSequence([](TaskId a, Behaviour* o) -> Sequence {
            co_await WaitSeconds{0.1f};
            o->StopSequence(a);
        }(a, owner));
        owner->StartSequence(Probed(freed, steps));  // left running at teardown
        // The second sequence wakes at 0.1 s and stops the first, so one probe has counted by 0.3
        // s; the other counts when the engine goes.
        e.RunFor(0.3);
        EXPECT_EQ(*freed, 1);
        EXPECT_FALSE(e.Tasks().IsRunning(a));
    }
    EXPECT_EQ(*freed, 2);
}

TEST(Scheduler, DelayedCallsRunOnceAndCanBeCancelled) {
    Engine e;
    int a = 0, b = 0;
    e.Tasks().Invoke(0.5f, [&] { ++a; });
    TaskId id = e.Tasks().Invoke(0.5f, [&] { ++b; });
    e.Tasks().CancelInvoke(id);
    e.RunFor(0.45);
    EXPECT_EQ(a, 0);
    // Now 1.45 s in, long enough for a repeating 0.5 s call to have shown itself as a second
    // count.
    e.RunFor(1.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(Tweens, ColourTweenCompletesAndCancelStopsWithoutCallback) {
    Engine e;
    Node* n = e.Root().CreateChild("cell");
    n->AddImage().SetColor(Color{1, 0, 0, 1});
    int done = 0;
    auto t = e.Tasks().TweenColor(*n, Color{0, 0, 1, 1}, 0.5f);
    t->OnComplete([&] { ++done; });
    e.RunFor(0.25, 100);
    EXPECT_TRUE(t->IsRunning());
    EXPECT_NEAR(n->GetImage()->GetColor().r, 0.5f, 0.03f);
    e.RunFor(0.3, 100);
    EXPECT_FALSE(t->IsRunning());
    // Exact equality, unlike the halfway check: a finished tween must land on its target even
    // though 0.55 s overshoots the 0.5 s duration.
    EXPECT_EQ(n->GetImage()->GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(done, 1);

    auto c = e.Tasks().TweenColor(*n, Color{0, 1, 0, 1}, 0.5f);
    c->OnComplete([&] { ++done; });
    e.RunFor(0.1, 100);
    c->Cancel();
    // Read after Cancel, so the test requires only that nothing moves the colour from here on.
    Color at = n->GetImage()->GetColor();
    e.RunFor(1.0, 100);
    EXPECT_EQ(n->GetImage()->GetColor(), at);
    EXPECT_EQ(done, 1);
}

TEST(Tweens, PositionRewindAndRotationAndDestroyedTarget) {
    Engine e;
    Node* n = e.Root().CreateChild("star");
    n->SetPosition({10, 20});
    auto move = e.Tasks().TweenPosition(*n, {110, 220}, 1.0f);
    auto turn = e.Tasks().TweenRotation(*n, 180, 0.5f);
    e.RunFor(0.5, 100);
    // Halfway from 10 to 110 is 60, while the half-second rotation has just ended.
    EXPECT_NEAR(n->Position().x, 60, 1);
    EXPECT_FLOAT_EQ(n->Rotation(), 180);
    EXPECT_FALSE(turn->IsRunning());
    move->Rewind();
    // Rewind goes back to where the node stood when the tween was made, and ends the tween.
    EXPECT_EQ(n->Position(), (Vec2{10, 20}));
    EXPECT_FALSE(move->IsRunning());

    auto late = e.Tasks().TweenPosition(*n, {0, 0}, 1.0f);
    Node::Destroy(n);
    e.RunFor(0.5);
    EXPECT_FALSE(late->IsRunning());
    late->Cancel();  // harmless after the target is gone
}
