#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Scheduler.h"

namespace engine {

class Behaviour;

// The frame loop, the clock, the scene tree and input dispatch. Exactly one engine exists at a
// time; the front end (or a test) owns it and calls Step() once per frame.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool Exists();

    // The roots are the portrait canvas, 1080 x 1920 at the origin, where every screen is laid
    // out. The window may show more of the canvas than that: in a window wider than 9:16 it
    // reaches further left and right, by as much on each side (Anchors::AcrossCanvas measures
    // from it).
    Node& Root() { return *root_; }
    const Rect& Canvas() const { return canvas_; }
    // The front end tells what its output shows, whenever that changes.
    void SetCanvas(Rect canvas);
    // Drawn above the scene: toasts.
    Node& Overlay() { return *overlay_; }
    Scheduler& Tasks() { return scheduler_; }

    // Clock. Game time advances by real time times the time scale.
    double Time() const { return gameTime_; }
    double RealTime() const { return realTime_; }
    float DeltaTime() const { return delta_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    std::int64_t FrameCount() const { return frame_; }

    // One frame of realDelta seconds of real time. A frame takes at most a quarter of a second
    // of game time, so a stall (a debugger, a suspended laptop) never makes game time jump.
    void Step(float realDelta);
    // What the loop runs when it wakes after sleeping up to `planned` seconds of real time, as
    // SecondsUntilDue() allowed: that sleep was no stall, so it all counts as game time, in the
    // frames of at most a quarter of a second that an awake loop would have run. Input and work
    // from other threads come in the last one, which takes any time past `planned` as Step does.
    void StepAfterSleep(double realDelta, double planned);
    // Steps frames of 1/fps seconds until the given real time has passed (tests, off-screen runs).
    void RunFor(double seconds, float fps = 60);

    // Input queued for the next frame.
    void PointerDown(Vec2 p, int id = 0);
    void PointerMove(Vec2 p, int id = 0);
    void PointerUp(Vec2 p, int id = 0);
    void KeyDown(KeyPress k);
    void TextInput(const std::string& utf8);
    // Press and release at one point in the next frame.
    void Tap(Vec2 p);
    // The top-most active object under the point that takes pointer input, or null.
    Node* HitTest(Vec2 p) const;
    bool IsPressing() const { return pressing_; }
    // How many presses have begun since the engine started (a keyboard focus hides at a press).
    std::int64_t PointerPresses() const { return presses_; }
    // The input field that receives typed text, or null.
    Node* FocusedField() const;

    // App events.
    void SetBackground(bool background);
    bool InBackground() const { return background_; }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // Runs every quit hook; the front end calls it once before closing.
    void Shutdown();

    // Runs after every frame, after all behaviours and tasks (the store commits here).
    void AddFrameEndHook(std::function<void()> f) { frameEndHooks_.push_back(std::move(f)); }
    // Runs once the window has shown a frame, before it sleeps: work that must come after the
    // frame but need not delay its picture (the window's store commit).
    void AddFrameShownHook(std::function<void()> f) { frameShownHooks_.push_back(std::move(f)); }
    // The front end calls it after each frame it has put on screen (or had nothing to draw for).
    void FrameShown();
    // Runs when the app goes to the background and when it quits, after the behaviours' hooks.
    void AddSuspendHook(std::function<void()> f) { suspendHooks_.push_back(std::move(f)); }

    // Whether the next frame has work regardless of time (running tweens, per-frame waits,
    // unstarted components, queued input).
    bool NeedsNextFrame() const;
    // Seconds of real time until something timed is due (infinity when nothing is): the
    // earliest deadline of a real-time or a game-time wait that is not idle.
    double SecondsUntilDue() const;

    // Internal: behaviours register when attached and leave when destroyed.
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    // A component was switched back on: it may now have to start.
    void NoteEnabled() { ++enablings_; }
    void Bury(std::unique_ptr<Node> n);
    // Behaviours that want every frame (overrides of Update/LateUpdate cannot be seen, so the
    // front end keeps a steady frame rate only while something asks for it).
    void RequestFrames(int frames) { if (frames > wantFrames_) wantFrames_ = frames; }

private:
    struct QueuedPointer {
        enum class Kind { Down, Move, Up } kind;
        Vec2 p;
        int id;
    };
    // One frame; input and the workers' results are taken only when `withInput`.
    void Frame(float realDelta, bool withInput);
    void Dispatch(const QueuedPointer& e);
    void Focus(Node* field);
    void EditFocusedField();
    void StartPending();
    // Whether a component not yet started is shown and enabled now. Asked several times a
    // frame; the answer holds until the tree, an active flag, an enabled flag or the set of
    // components changes.
    bool AnyStartable() const;
    // Puts a component that has just started among those called every frame, in creation order.
    void Schedule(Behaviour* b);
    void Layout();
    void ApplyLayouts(Node& n);

    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> unstarted_;
    // The started components that may still want Update or LateUpdate, in creation order: a
    // frame walks these, not every component (most have no per-frame work, many are hidden).
    std::vector<Behaviour*> updating_;
    std::vector<Behaviour*> lateUpdating_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t enablings_ = 0;
    struct StartableCheck {
        std::uint64_t revision = ~std::uint64_t{0};
        std::size_t unstarted = 0;
        std::uint64_t enablings = 0;
        bool any = false;
    };
    mutable StartableCheck startable_;
    std::unique_ptr<Node> root_;
    Rect canvas_{0, 0, kCanvasWidth, kCanvasHeight};
    std::unique_ptr<Node> overlay_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    Scheduler scheduler_;

    double gameTime_ = 0;
    double realTime_ = 0;
    float delta_ = 0;
    float timeScale_ = 1;
    std::int64_t frame_ = 0;

    std::vector<QueuedPointer> pointerQueue_;
    std::vector<KeyPress> keyQueue_;
    std::string textQueue_;
    std::vector<KeyPress> frameKeys_;
    std::string frameText_;
    bool pressing_ = false;
    std::int64_t presses_ = 0;
    std::weak_ptr<void> pressHandlerAlive_;
    Behaviour* pressHandler_ = nullptr;
    std::weak_ptr<void> pressTargetAlive_;
    Node* pressTarget_ = nullptr;
    std::weak_ptr<void> focusedAlive_;
    Node* focused_ = nullptr;

    bool background_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    int wantFrames_ = 0;
    std::vector<std::function<void()>> frameEndHooks_;
    std::vector<std::function<void()>> frameShownHooks_;
    std::vector<std::function<void()>> suspendHooks_;
    // The layout groups the last layout pass applied, with the settings it applied.
    struct LaidOut {
        Node* node;
        std::weak_ptr<void> alive;
        LayoutGroup settings;
    };
    std::vector<LaidOut> laidOut_;
    std::uint64_t laidOutRevision_ = 0;
    std::vector<Node*> layoutKids_;

    friend class Input;
};

}  // namespace engine
