// Whatever game code throws, the frame loop logs it with its source and the game runs on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/ErrorPolicy.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Node.h"

using engine::Engine;
using engine::Node;

namespace {

// Fails on demand. The two flags are off by default, so a test case arms exactly one failure,
// while Broken and OnPointerDown throw whenever they are reached.
class Thrower : public engine::Behaviour {
public:
    bool throwInUpdate = false;
    bool throwInStart = false;
    void Start() override {
        if (throwInStart) throw std::runtime_error("start broke");
    }
    void Update() override {
        if (throwInUpdate) throw std::runtime_error("update broke");
    }
    // Waits before it throws, so the exception comes out when a later frame resumes the coroutine,
    // not inside the StartSequence call of the test.
    engine::Sequence Broken() {
        co_await engine::WaitSeconds{0.1f};
        throw std::runtime_error("sequence broke");
    }
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const engine::PointerEvent&) override { throw std::runtime_error("press broke"); }
};

// Counts the frames in which it was updated: the frame went on past the failure.
class Counter : public engine::Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// One failure to provoke. The name selects the trigger in the chain of ifs below, so the two must
// be spelled alike; source and what must both turn up in the log.
struct Case {
    const char* name;
    std::string source;  // part of the log line naming where it came from
    std::string what;
};

}  // namespace

TEST(ErrorPolicy, EachKindOfFailureIsLoggedWithItsSourceAndTheFrameGoesOn) {
    const Case cases[] = {
        {"click", "a click on Root/Button", "click broke"},
        {"start", "Start of", "start broke"},
        {"update", "Update of", "update broke"},
        {"sequence", "a sequence of", "sequence broke"},
        {"delayed call", "a delayed call", "delayed broke"},
        {"tween", "the end of a tween", "tween broke"},
        {"posted work", "work posted to the main thread", "posted broke"},
        {"press", "a press on", "press broke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // A fresh engine for each case starts the frame count and the update counter at zero, so
        // one failure can't hide behind another.
        Engine engine;
        Node* holder = engine.Root().CreateChild("Holder");
        holder->SetRect(0, 0, 1080, 900);
        auto* thrower = holder->AddBehaviour<Thrower>();
        // Created after the holder, and so updated after it: a throw in the holder's Start or
        // Update that ended the frame early would show as missing counts here.
        Node* after = engine.Root().CreateChild("After");
        auto* counter = after->AddBehaviour<Counter>();
        Node* button = engine.Root().CreateChild("Button");
        // The button covers y 1000 to 1400 and the holder 0 to 900. They don't overlap, so the tap
        // at y 1200 reaches the button and the one at y 450 the holder.
        button->SetRect(0, 1000, 1080, 400);
        button->AddButton().onClick.AddListener([] { throw std::runtime_error("click broke"); });
        // Copied into a std::string so that the comparisons below look at the characters and not
        // at pointers.
        std::string name = c.name;
        if (name == "start") thrower->throwInStart = true;
        if (name == "update") thrower->throwInUpdate = true;
        if (name == "sequence") thrower->StartSequence(thrower->Broken());
        if (name == "delayed call") thrower->Invoke(0.05f, [] { throw std::runtime_error("delayed broke"); });
        if (name == "tween") {
            holder->AddImage();
            engine.Tasks().TweenColor(*holder, engine::Color::Clear(), 0.05f)->OnComplete([] {
                throw std::runtime_error("tween broke");
            });
        }
        if (name == "posted work") engine::MainThread::Post([] { throw std::runtime_error("posted broke"); });
        if (name == "click") engine.Tap({540, 1200});
        if (name == "press") engine.Tap({540, 450});

        // Half a second at the default 60 frames a second is 30 frames. The waits of 0.05 and 0.1
        // seconds end well inside it, so the delayed failures happen during this run.
        EXPECT_NO_THROW(engine.RunFor(0.5));
        EXPECT_EQ(engine.FrameCount(), 30) << "every frame ran";
        EXPECT_EQ(counter->updates, 30) << "the frame went on past the failure";
        bool found = false;
        // Source and message have to stand in the same error line; finding them in two separate
        // lines would not show that the failure was tied to its origin.
        for (const auto& line : log.Lines())
            found = found || (line.error && line.text.find(c.source) != std::string::npos &&
                              line.text.find(c.what) != std::string::npos);
        EXPECT_TRUE(found) << "no error line naming " << c.source;
    }
}

TEST(ErrorPolicy, AComponentIsNamedByItsTypeAndPlace) {
    Engine engine;
    Node* n = engine.Root().CreateChild("Screen")->CreateChild("Controllers");
    auto* c = n->AddBehaviour<Counter>();
    // The name is searched for rather than compared whole, which leaves room for a prefix such as
    // a namespace before the type.
    EXPECT_NE(engine::NameOf(c).find("Counter on Root/Screen/Controllers"), std::string::npos) << engine::NameOf(c);
}
