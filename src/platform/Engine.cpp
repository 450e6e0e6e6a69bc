/*
 * Runs the game one frame at a time. Frame advances the clocks, takes queued keys and text, starts
 * new components, lays out the tree and delivers pointer events; then come updates, scheduled
 * tasks, late updates, a second start and layout pass, and the freeing of buried nodes. Components
 * and nodes are held by raw pointer: Unregister nulls list slots, and weak lifetime tokens tell
 * whether a pressed or focused node still lives. Layout and the start check skip work while
 * LayoutRevision and their own keys stand still, so a change to the tree has to reach MarkChanged.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/Behaviour.h"
#include "platform/ErrorPolicy.h"
#include "platform/MainThread.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;
// A long stall (debugger, suspended laptop) must not make game time jump.
constexpr float kMaxGameDelta = 0.25f;
}  // namespace

Engine::Engine() {
    assert(!g_engine && "one engine at a time");
    g_engine = this;
    // Which nodes count as shown depends on the engine's roots.
    MarkChanged();
    root_ = std::make_unique<Node>("Root");
    root_->SetRect(0, 0, kCanvasWidth, kCanvasHeight);
    overlay_ = std::make_unique<Node>("Overlay");
    overlay_->SetRect(0, 0, kCanvasWidth, kCanvasHeight);
}

void Engine::SetCanvas(Rect canvas) {
    // Repeating the same rectangle must not void the cached layout.
    if (canvas == canvas_) return;
    canvas_ = canvas;
    // What is anchored to the canvas moves: the next layout pass must run.
    MarkChanged();
}

Engine::~Engine() {
    // The nodes go while g_engine still points here, so that components dying with them can still
    // reach Engine::Current() to unregister.
    graveyard_.clear();
    overlay_.reset();
    root_.reset();
    g_engine = nullptr;
    MarkChanged();
}

Engine& Engine::Current() {
    assert(g_engine);
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::Register(Behaviour* b) {
    // The number only grows, so sorting by order_ gives creation order however late a component
    // starts. The lists borrow b; Unregister must run before it dies.
    b->order_ = nextOrder_++;
    behaviours_.push_back(b);
    unstarted_.push_back(b);
}

void Engine::Unregister(Behaviour* b) {
    // Null the slot rather than erase it: a frame may be walking the list.
    for (auto& x : behaviours_)
        if (x == b) x = nullptr;
    for (auto* list : {&unstarted_, &updating_, &lateUpdating_})
        for (auto& x : *list)
            if (x == b) x = nullptr;
    // pressHandlerAlive_ follows the node, not the component, so a component that goes while its
    // node lives on has to be forgotten here.
    if (pressHandler_ == b) pressHandler_ = nullptr;
}

void Engine::Bury(std::unique_ptr<Node> n) {
    // Destruction waits for the end of a frame, so a handler may remove the very node whose code
    // is running.
    if (n) graveyard_.push_back(std::move(n));
}

bool Engine::AnyStartable() const {
    std::uint64_t revision = LayoutRevision();
    StartableCheck& c = startable_;
    // The cached answer holds only while all three keys match; enablings_ covers a component
    // switched on without a new one being added.
    if (c.revision == revision && c.unstarted == unstarted_.size() && c.enablings == enablings_) return c.any;
    // The new key is stored with the answer false, and the loop flips it at the first component
    // that could start.
    c = {revision, unstarted_.size(), enablings_, false};
    for (auto* b : unstarted_)
        if (b && !b->started_ && b->IsActiveAndEnabled()) return c.any = true;
    return false;
}

void Engine::Schedule(Behaviour* b) {
    // No frame walks these lists while components start, so the gaps of those gone can close.
    std::erase(updating_, nullptr);
    std::erase(lateUpdating_, nullptr);
    // The comparison dereferences x, so the null slots must be gone before the searches below.
    auto later = [](Behaviour* x, std::uint64_t order) { return x->order_ < order; };
    // With orders 2, 5 and 9 in the list, a component of order 7 goes in before 9, even if it was
    // hidden until now and starts last.
    if (b->updates_) updating_.insert(std::lower_bound(updating_.begin(), updating_.end(), b->order_, later), b);
    if (b->lateUpdates_)
        lateUpdating_.insert(std::lower_bound(lateUpdating_.begin(), lateUpdating_.end(), b->order_, later), b);
}

void Engine::StartPending() {
    if (!AnyStartable()) return;
    // Only the components not yet started are walked, in the order they were created.
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        // Walked by index because Start may create components: Register then grows this vector,
        // and the new ones are reached in the same pass.
        Behaviour* b = unstarted_[i];
        if (!b || b->started_ || !b->IsActiveAndEnabled()) continue;
        // Marked and scheduled before Start runs: a Start that throws is logged and not tried
        // again, and the component still gets its updates.
        b->started_ = true;
        Schedule(b);
        Guarded([b] { b->Start(); }, [b] { return "Start of " + NameOf(b); });
    }
    // Hidden or disabled components stay in the list and start once they are shown and enabled.
    std::erase_if(unstarted_, [](Behaviour* b) { return !b || b->started_; });
    // What has started is no longer startable; ask again.
    startable_ = {};
}

void Engine::Step(float realDelta) { Frame(realDelta, true); }

void Engine::StepAfterSleep(double realDelta, double planned) {
    // Written as a negation so that NaN becomes 0 as well as negative time; the clamp below needs
    // an upper bound of at least 0.
    if (!(realDelta > 0)) realDelta = 0;
    // An infinite plan counts as no planned sleep, so all the time goes to the last frame under
    // its usual cap.
    double asleep = std::isfinite(planned) ? std::clamp(planned, 0.0, realDelta) : 0.0;
    // Whatever woke the loop arrived at the end of the sleep: it belongs to the last frame.
    for (; asleep > kMaxGameDelta; asleep -= kMaxGameDelta, realDelta -= kMaxGameDelta) Frame(kMaxGameDelta, false);
    // With realDelta 0.9 and planned 0.6, two frames of 0.25 run first, leaving 0.1 asleep and 0.4
    // real. This frame adds 0.4 to real time but 0.25 to game time at scale 1.
    Frame(static_cast<float>(realDelta), true);
}

void Engine::Frame(float realDelta, bool withInput) {
    if (realDelta < 0) realDelta = 0;
    ++frame_;
    realTime_ += realDelta;
    // The cap comes before the scale, and real time is not capped: a 2 second stall at scale 0.5
    // adds 2 to realTime_ and 0.125 to gameTime_.
    delta_ = std::min(realDelta, kMaxGameDelta) * timeScale_;
    gameTime_ += delta_;
    // Counted down before any component runs, so RequestFrames(1) called from an Update still
    // leads to one more frame.
    if (wantFrames_ > 0) --wantFrames_;

    // Keys and text stay queued through the catch-up frames of StepAfterSleep.
    if (withInput) {
        frameKeys_ = std::move(keyQueue_);
        keyQueue_.clear();
        frameText_ = std::move(textQueue_);
        textQueue_.clear();
        // Results of worker threads (network answers) arrive here, on the main thread.
        MainThread::Drain();
    }

    StartPending();
    // Pointer hits are tested against these rectangles, so layout has to come before dispatch.
    Layout();

    // The queue is emptied first: an event queued by a handler waits for the next frame instead of
    // growing the list being walked.
    auto pointers = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (auto& e : pointers) Dispatch(e);
    Guarded([this] { EditFocusedField(); }, [] { return std::string("text entry"); });

    for (std::size_t i = 0; i < updating_.size(); ++i) {
        // A slot may turn null during the walk when an earlier component destroys this one. The
        // list does not grow meanwhile, since new components are scheduled only in StartPending.
        Behaviour* b = updating_[i];
        if (b && b->updates_ && b->IsActiveAndEnabled())
            Guarded([b] { b->Update(); }, [b] { return "Update of " + NameOf(b); });
    }
    // Tasks run between the two walks, so LateUpdate sees what both Update and the tasks of this
    // frame did.
    scheduler_.Tick(gameTime_, realTime_, frame_, delta_);
    for (std::size_t i = 0; i < lateUpdating_.size(); ++i) {
        Behaviour* b = lateUpdating_[i];
        if (b && b->lateUpdates_ && b->IsActiveAndEnabled())
            Guarded([b] { b->LateUpdate(); }, [b] { return "LateUpdate of " + NameOf(b); });
    }
    // Components created during this frame start before the next one is drawn.
    StartPending();
    // Updates, tasks and late starts may have changed the tree since the first pass, and the
    // picture must match it.
    Layout();

    // A destructor may destroy more (a component taking its own nodes along): they go too.
    while (!graveyard_.empty()) {
        // The nodes die from a local list, which leaves graveyard_ free for Bury to push into
        // meanwhile.
        std::vector<std::unique_ptr<Node>> dead = std::move(graveyard_);
        graveyard_.clear();
    }
    std::erase(behaviours_, nullptr);
    // A component whose updates_ is false by now leaves the list, and nothing here puts it back:
    // Schedule runs only when a component starts.
    std::erase_if(updating_, [](Behaviour* b) { return !b || !b->updates_; });
    std::erase_if(lateUpdating_, [](Behaviour* b) { return !b || !b->lateUpdates_; });
    // Keys and text last one frame; the hooks below already find them empty.
    frameKeys_.clear();
    frameText_.clear();
    for (auto& h : frameEndHooks_) Guarded(h, [] { return std::string("the end of a frame"); });
}

void Engine::FrameShown() {
    for (auto& h : frameShownHooks_) Guarded(h, [] { return std::string("a frame shown"); });
}

void Engine::RunFor(double seconds, float fps) {
    double end = realTime_ + seconds;
    float dt = 1.0f / fps;
    // The tolerance keeps a rounding remainder of less than a nanosecond from costing another
    // frame.
    while (realTime_ + 1e-9 < end) {
        // The last step is cut to fit: 0.6 seconds at 4 fps run as 0.25, 0.25 and 0.1.
        float step = static_cast<float>(std::min<double>(dt, end - realTime_));
        Step(step);
    }
}

namespace {

// Where a run of `total` units starts in [start, end) of the room.
float Offset(Place place, float start, float end, float total) {
    // For a room from 100 to 500 and a total of 200, Center gives 200 and End gives 300. A total
    // larger than the room overhangs both sides equally when centred, and the start side at End.
    switch (place) {
    case Place::Center: return start + (end - start - total) / 2;
    case Place::End: return end - total;
    // Stretch lands here too, so a grid given it begins at the start edge and keeps its cell size.
    default: return start;
    }
}

void PlaceGrid(const LayoutGroup& l, Vec2 size, const std::vector<Node*>& kids) {
    // At least one column, since the row count divides by it.
    int cols = std::max(1, l.columns);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
    // Counts every column even when there are fewer children, so a short last row lines up with
    // the columns above it.
    float totalW = cols * l.cellSize.x + (cols - 1) * l.spacing;
    float totalH = rows * l.cellSize.y + (rows - 1) * l.spacing;
    float x0 = Offset(l.along, l.padding.left, size.x - l.padding.right, totalW);
    float y0 = Offset(l.across, l.padding.top, size.y - l.padding.bottom, totalH);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Fills row by row: in 3 columns, child 5 gets row 1, column 2.
        int r = static_cast<int>(i) / cols, c = static_cast<int>(i) % cols;
        kids[i]->SetRect(x0 + c * (l.cellSize.x + l.spacing), y0 + r * (l.cellSize.y + l.spacing), l.cellSize.x,
                         l.cellSize.y);
    }
}

void PlaceStack(const LayoutGroup& l, Vec2 size, const std::vector<Node*>& kids) {
    bool horizontal = l.kind == LayoutKind::Horizontal;
    auto along = [horizontal](Vec2 v) { return horizontal ? v.x : v.y; };
    auto across = [horizontal](Vec2 v) { return horizontal ? v.y : v.x; };
    float alongStart = horizontal ? l.padding.left : l.padding.top;
    float alongEnd = along(size) - (horizontal ? l.padding.right : l.padding.bottom);
    float acrossStart = horizontal ? l.padding.top : l.padding.left;
    float acrossEnd = across(size) - (horizontal ? l.padding.bottom : l.padding.right);

    float total = 0;
    for (auto* k : kids) total += along(k->Size());
    if (!kids.empty()) total += (kids.size() - 1) * l.spacing;
    if (l.lastFills && !kids.empty()) {
        Node* last = kids.back();
        Vec2 ls = last->Size();
        // What the others and the gaps leave over. Children of 100 and 50 with spacing 10 in a
        // room of 400 total 160, so the last gets 400 - (160 - 50) = 290; with no space left it
        // gets 0.
        float room = std::max(0.0f, alongEnd - alongStart - (total - along(ls)));
        last->SetSize(horizontal ? Vec2{room, ls.y} : Vec2{ls.x, room});
        // With total equal to the room, Offset returns alongStart for any placement.
        total = alongEnd - alongStart;
    }
    float at = Offset(l.along, alongStart, alongEnd, total);
    for (auto* k : kids) {
        Vec2 ks = k->Size();
        float cross;
        if (l.across == Place::Stretch) {
            cross = acrossStart;
            float room = acrossEnd - acrossStart;
            // Only the cross size changes, so ks still holds the right length for the advance
            // below.
            k->SetSize(horizontal ? Vec2{ks.x, room} : Vec2{room, ks.y});
        } else {
            cross = Offset(l.across, acrossStart, acrossEnd, across(ks));
        }
        k->SetPosition(horizontal ? Vec2{at, cross} : Vec2{cross, at});
        at += along(ks) + l.spacing;
    }
}

}  // namespace

void Engine::Layout() {
    // Layouts are a function of the tree (what is active, sizes) and of their own settings, which
    // game code may change in place: when neither changed since the last pass, it would move
    // nothing. A text or a colour does not count.
    if (LayoutRevision() == laidOutRevision_) {
        bool same = true;
        // The lifetime is checked before node is touched, because a node laid out last time may
        // have been destroyed since.
        for (auto& [node, alive, settings] : laidOut_)
            if (alive.expired() || !(*node->GetLayout() == settings)) {
                same = false;
                break;
            }
        if (same) return;
    }
    laidOut_.clear();
    ApplyLayouts(*root_);
    ApplyLayouts(*overlay_);
    // Read after the pass, so that changes the pass itself makes do not look like new ones next
    // time.
    laidOutRevision_ = LayoutRevision();
}

void Engine::ApplyLayouts(Node& n) {
    // A hidden subtree keeps its old rectangles until a pass finds it active.
    if (!n.ActiveSelf()) return;
    Vec2 size = n.Size();
    if (auto* l = n.GetLayout()) {
        laidOut_.push_back({&n, n.Lifetime(), *l});
        // One buffer serves the whole recursion to spare allocations. That works because kids is
        // no longer read once the recursion below begins.
        std::vector<Node*>& kids = layoutKids_;
        kids.clear();
        // With keepHiddenPlaces a hidden child still takes its slot, so its siblings do not shift.
        for (auto& c : n.Children())
            if (c->ActiveSelf() || l->keepHiddenPlaces) kids.push_back(c.get());
        if (l->kind == LayoutKind::Grid) PlaceGrid(*l, size, kids);
        else PlaceStack(*l, size, kids);
    } else {
        for (auto& c : n.Children()) c->ApplyAnchors();
    }
    // Children come after their own rectangles are set, since each reads its size to place the
    // next level.
    for (std::size_t i = 0; i < n.ChildCount(); ++i) ApplyLayouts(*n.Child(i));
}

namespace {
Node* HitIn(Node& n, Vec2 p, Vec2 origin) {
    if (!n.ActiveSelf()) return nullptr;
    // Positions are relative to the parent, so origin carries the sum of the ancestors' positions.
    Vec2 pos = origin + n.Position();
    Rect r{pos.x, pos.y, n.Size().x, n.Size().y};
    if (n.ClipsChildren() && !r.Contains(p)) return nullptr;
    // Later siblings are tried first and win where they overlap. Children also come before the
    // node's own bounds check, so one sticking out of a parent that does not clip can be hit.
    for (std::size_t i = n.ChildCount(); i-- > 0;)
        if (Node* hit = HitIn(*n.Child(i), p, pos)) return hit;
    if (!r.Contains(p)) return nullptr;
    if (n.Receivespointer()) return &n;
    // A picture blocks what lies beneath it, as panels must; a hollow frame drawn over something
    // (a focus or selection ring) leaves it to what it frames.
    if (n.GetImage() && n.GetImage()->GetColor().a > 0 && n.GetImage()->Outline() == 0) return &n;
    return nullptr;
}

Behaviour* PointerHandlerOf(Node* n) {
    // Climbs to the nearest ancestor with an enabled handler. This search is separate from
    // ClickTargetOf, so one press can both drag a container and click a button inside it.
    for (; n; n = n->Parent())
        for (auto& b : n->Behaviours())
            if (b->HandlesPointer() && b->Enabled()) return b.get();
    return nullptr;
}

Node* ClickTargetOf(Node* n) {
    // A hit on a label inside a button counts as the button. A null start gives null.
    for (; n; n = n->Parent())
        if (n->GetButton() || n->GetToggle() || n->GetInputField()) return n;
    return nullptr;
}
}  // namespace

Node* Engine::HitTest(Vec2 p) const {
    // What floats above the screens (a toast, the focus ring) shows and takes no taps: a button
    // under a toast still answers.
    if (Node* hit = HitIn(*overlay_, p, {}); hit && ClickTargetOf(hit)) return hit;
    return HitIn(*root_, p, {});
}

void Engine::PointerDown(Vec2 p, int id) { pointerQueue_.push_back({QueuedPointer::Kind::Down, p, id}); }
void Engine::PointerMove(Vec2 p, int id) { pointerQueue_.push_back({QueuedPointer::Kind::Move, p, id}); }
void Engine::PointerUp(Vec2 p, int id) { pointerQueue_.push_back({QueuedPointer::Kind::Up, p, id}); }
void Engine::KeyDown(KeyPress k) { keyQueue_.push_back(k); }
void Engine::TextInput(const std::string& utf8) { textQueue_ += utf8; }
void Engine::Tap(Vec2 p) {
    PointerDown(p);
    PointerUp(p);
}

void Engine::Dispatch(const QueuedPointer& e) {
    PointerEvent ev{e.p, e.id};
    switch (e.kind) {
    case QueuedPointer::Kind::Down: {
        pressing_ = true;
        ++presses_;
        Node* hit = HitTest(e.p);
        // Pressing anywhere but the focused field ends its editing.
        if (Node* f = FocusedField(); f && ClickTargetOf(hit) != f) Focus(nullptr);
        pressHandler_ = PointerHandlerOf(hit);
        // The token is kept beside the raw pointer because the node may be destroyed between press
        // and release.
        pressHandlerAlive_ = pressHandler_ ? pressHandler_->node()->Lifetime() : std::weak_ptr<void>{};
        pressTarget_ = ClickTargetOf(hit);
        pressTargetAlive_ = pressTarget_ ? pressTarget_->Lifetime() : std::weak_ptr<void>{};
        if (Behaviour* h = pressHandler_)
            Guarded([h, &ev] { h->OnPointerDown(ev); }, [h] { return "a press on " + NameOf(h); });
        break;
    }
    case QueuedPointer::Kind::Move:
        if (Behaviour* h = pressHandler_; pressing_ && h && !pressHandlerAlive_.expired())
            Guarded([h, &ev] { h->OnDrag(ev); }, [h] { return "a drag on " + NameOf(h); });
        break;
    case QueuedPointer::Kind::Up: {
        // A release without a press before it does nothing.
        if (!pressing_) break;
        pressing_ = false;
        if (Behaviour* h = pressHandler_; h && !pressHandlerAlive_.expired())
            Guarded([h, &ev] { h->OnPointerUp(ev); }, [h] { return "a release on " + NameOf(h); });
        pressHandler_ = nullptr;
        Node* target = pressTargetAlive_.expired() ? nullptr : pressTarget_;
        pressTarget_ = nullptr;
        // A click counts when the release lands on the object that was pressed.
        if (!target || !target->ActiveInHierarchy() || ClickTargetOf(HitTest(e.p)) != target) break;
        // Sliding off a button and releasing elsewhere clicks nothing; sliding back first does
        // click. Interactable is asked at the release, so a control disabled during the press
        // stays quiet.
        Guarded(
            [this, target] {
                if (auto* b = target->GetButton()) {
                    if (b->Interactable()) b->onClick.Invoke();
                } else if (auto* t = target->GetToggle()) {
                    if (t->Interactable()) t->SetIsOn(!t->IsOn());
                } else if (auto* f = target->GetInputField()) {
                    if (f->Interactable()) Focus(target);
                }
            },
            [target] { return "a click on " + PathOf(target); });
        break;
    }
    }
}

Node* Engine::FocusedField() const {
    // Expiry is tested before focused_ is dereferenced. A hidden field, or a node without its
    // input field, also counts as no focus.
    if (!focused_ || focusedAlive_.expired() || !focused_->ActiveInHierarchy() || !focused_->GetInputField()) return nullptr;
    return focused_;
}

void Engine::Focus(Node* field) {
    Node* old = FocusedField();
    if (old == field) return;
    focused_ = field;
    focusedAlive_ = field ? field->Lifetime() : std::weak_ptr<void>{};
    // focused_ has already changed, so code reached from either SetFocused call sees the new
    // state.
    if (old) old->GetInputField()->SetFocused(false);
    if (field) field->GetInputField()->SetFocused(true);
}

namespace {
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): C3 A9, an accented e,
    // counts as one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void Engine::EditFocusedField() {
    Node* node = FocusedField();
    if (!node) {
        if (focused_) Focus(nullptr);
        return;
    }
    InputField& f = *node->GetInputField();
    std::string value = f.Value();
    std::size_t limit = f.CharacterLimit();
    for (std::size_t i = 0; i < frameText_.size();) {
        std::size_t len = 1;
        unsigned char c = static_cast<unsigned char>(frameText_[i]);
        // The lead byte gives the length of the character, so a limit cannot split one: 61 D0 B6
        // is taken as one byte, then two.
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        // A limit of 0 means none. Characters past the limit are dropped while the walk goes on to
        // the end of the text.
        if (limit == 0 || CodePoints(value) < limit) value += frameText_.substr(i, len);
        i += len;
    }
    bool done = false;
    // Editing keys belong to the field, not to the screen behind it.
    std::erase_if(frameKeys_, [&](const KeyPress& k) {
        if (k.key == Key::Backspace) {
            while (!value.empty() && (static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();
            // The loop above removed the continuation bytes and this removes the lead byte: from
            // 61 D0 B6 one Backspace leaves 61.
            if (!value.empty()) value.pop_back();
            return true;
        }
        // Both keys end editing and keep what was typed; Escape does not restore the old text.
        if (k.key == Key::Return || k.key == Key::Escape) {
            done = true;
            return true;
        }
        // Other keys are swallowed, while Tab and None stay in frameKeys_ for components that read
        // Input later in the frame.
        return k.key != Key::None && k.key != Key::Tab;
    });
    // The final text is in place before the field loses its focus.
    f.SetText(value);
    if (done) Focus(nullptr);
}

void Engine::SetBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->IsActiveAndEnabled())
            Guarded([b, background] { b->OnApplicationPause(background); },
                    [b] { return "OnApplicationPause of " + NameOf(b); });
    if (background)
        for (auto& h : suspendHooks_) Guarded(h, [] { return std::string("the trip to the background"); });
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Unlike SetBackground, this also calls hidden, disabled and not yet started components.
    for (std::size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i])
            Guarded([b] { b->OnApplicationQuit(); }, [b] { return "OnApplicationQuit of " + NameOf(b); });
    for (auto& h : suspendHooks_) Guarded(h, [] { return std::string("quitting"); });
}

bool Engine::NeedsNextFrame() const {
    if (MainThread::Pending() > 0) return true;
    if (wantFrames_ > 0 || !pointerQueue_.empty() || !keyQueue_.empty() || !textQueue_.empty()) return true;
    if (AnyStartable()) return true;
    return scheduler_.NeedsNextFrame();
}

double Engine::SecondsUntilDue() const {
    double game = scheduler_.NextGameDeadline() - gameTime_;
    double real = scheduler_.NextRealDeadline() - realTime_;
    // Turns game seconds into real ones: a wait 3 game seconds away at scale 2 is due in 1.5. At
    // scale 0 game time stands still, so only real-time waits count.
    if (timeScale_ > 0) game /= timeScale_;
    else game = std::numeric_limits<double>::infinity();
    // The sleep may pass a quarter of a second of game time: StepAfterSleep makes it all up.
    return std::max(0.0, std::min(game, real));
}

const std::vector<KeyPress>& Input::KeysDown() { return Engine::Current().frameKeys_; }

bool Input::GetKeyDown(Key k) {
    for (auto& p : KeysDown())
        if (p.key == k) return true;
    return false;
}

bool Input::GetKeyDown(Key k, bool ctrl) {
    // With ctrl false, a press made with Ctrl held does not match; the overload above accepts
    // either.
    for (auto& p : KeysDown())
        if (p.key == k && p.ctrl == ctrl) return true;
    return false;
}

const std::string& Input::TextEntered() { return Engine::Current().frameText_; }

}  // namespace engine
