/*
 * Keeps a tree of nodes in which each parent owns its children, and tells behaviours when they
 * become active, inactive or destroyed. Changes to the tree or to an active flag bump a layout
 * revision, which lets every node cache whether it is active. Methods that may flip that state
 * read it, make the change, call MarkChanged, read it again and notify only on a difference.
 * Changes of look alone go to a ring buffer instead and leave those caches valid. Much of the code
 * also works without an Engine, using fixed defaults.
 */
#include "platform/Node.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/Behaviour.h"
#include "platform/ErrorPolicy.h"
#include "platform/Engine.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_revision{1};
std::uint64_t g_layoutRevision = 1;
// The latest look changes, oldest overwritten first (main thread only).
constexpr std::size_t kLookMemory = 1024;
std::array<const Node*, kLookMemory> g_looks{};
std::uint64_t g_lookSerial = 0;
}  // namespace

std::uint64_t Revision() { return g_revision.load(std::memory_order_relaxed); }
void MarkChanged() {
    g_revision.fetch_add(1, std::memory_order_relaxed);
    ++g_layoutRevision;
}
// Leaves the layout revision alone, so a change of look does not make every node work out its
// active state again. Null means no single node can be named, and counts as a full change.
void MarkLookChanged(const Node* node) {
    if (!node) {
        MarkChanged();
        return;
    }
    g_revision.fetch_add(1, std::memory_order_relaxed);
    g_looks[g_lookSerial % kLookMemory] = node;
    ++g_lookSerial;
}
std::uint64_t LayoutRevision() { return g_layoutRevision; }
std::uint64_t LookSerial() { return g_lookSerial; }
// Appends the nodes recorded from serial `from` up to now, repeats included. False means the ring
// no longer holds them all and out is untouched: with from 100, serial 1124 still works, but at
// 1125 entry 1124 has overwritten slot 100.
bool LooksChangedSince(std::uint64_t from, std::vector<const Node*>& out) {
    if (from > g_lookSerial || g_lookSerial - from > kLookMemory) return false;
    for (std::uint64_t i = from; i < g_lookSerial; ++i) out.push_back(g_looks[i % kLookMemory]);
    return true;
}

// Playing the state already running restarts its clock.
void Animator::Play(const std::string& state) {
    state_ = state;
    stateStart_ = Engine::Exists() ? Engine::Current().Time() : 0;
    MarkChanged();
}

std::string PathOf(const Node* n) {
    std::string path;
    for (; n; n = n->Parent()) path = path.empty() ? n->Name() : n->Name() + "/" + path;
    return path;
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children first, as their behaviours may still look at their parents.
    children_.clear();
    // Tasks and invokes are keyed by the behaviour's address, so they must be stopped before the
    // behaviour is freed.
    for (auto& b : behaviours_) {
        if (Engine::Exists()) {
            Engine::Current().Tasks().StopOwnedBy(b.get());
            Engine::Current().Tasks().CancelInvokesOwnedBy(b.get());
            Engine::Current().Unregister(b.get());
        }
    }
    behaviours_.clear();
    if (Engine::Exists()) Engine::Current().Tasks().CancelTweens(this);
}

// 0 for a node without a parent; -1 if the parent does not list it.
int Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetAnchors(Anchors a) {
    anchors_ = a;
    ApplyAnchors();
}

void Node::ApplyAnchors() {
    if (!anchors_) return;
    Vec2 room = parent_ ? parent_->Size() : Vec2{kCanvasWidth, kCanvasHeight};
    if (!anchors_->acrossCanvas) {
        Rect r = anchors_->In(room);
        SetRect(r.x, r.y, r.w, r.h);
        return;
    }
    // Across the canvas, only x and width come from the canvas; y and height still follow the
    // parent. Subtracting the parent's world x turns the result into a local position: canvas.x
    // -100, r.x 20 and base 50 give -130, which lands at world x -80.
    Rect canvas = Engine::Exists() ? Engine::Current().Canvas() : Rect{0, 0, kCanvasWidth, kCanvasHeight};
    Rect r = anchors_->In({canvas.w, room.y});
    float base = parent_ ? parent_->WorldPosition().x : 0;
    SetRect(canvas.x + r.x - base, r.y, r.w, r.h);
}

Node* Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

Node* Node::AddChild(std::unique_ptr<Node> child) {
    // Under an engine a loose child counts as inactive, so adding it to a shown parent notifies
    // its behaviours here.
    bool wasActive = child->ActiveInHierarchy();
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // Must come before the second ActiveInHierarchy, which would otherwise return the cached
    // answer from before the move.
    MarkChanged();
    bool nowActive = raw->ActiveInHierarchy();
    if (wasActive != nowActive) raw->NotifyActivation(nowActive);
    return raw;
}

// Hands ownership to the caller; dropping the result frees the whole subtree. Behaviours are not
// notified here, so SetParent and Destroy do that themselves. Null when there is no parent.
std::unique_ptr<Node> Node::Detach() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    if (it == sib.end()) return nullptr;
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    MarkChanged();
    return self;
}

void Node::SetParent(Node* parent) {
    if (parent == parent_ || !parent) return;
    // Read before Detach, since a detached subtree is inactive under an engine and the comparison
    // below would then report a change on every move.
    bool wasActive = ActiveInHierarchy();
    auto self = Detach();
    if (!self) return;
    self->parent_ = parent;
    parent->children_.push_back(std::move(self));
    MarkChanged();
    bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) NotifyActivation(nowActive);
}

// Later siblings are drawn on top, so this brings the node to the front. One already last returns
// early without bumping the revision.
void Node::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& c) { return c.get() == this; });
    if (it == sib.end() || it + 1 == sib.end()) return;
    auto self = std::move(*it);
    sib.erase(it);
    sib.push_back(std::move(self));
    MarkChanged();
}

// Matches direct children before going deeper, inactive nodes included. In "Panel/Title", Panel
// may lie at any depth and so may Title beneath it, but only the first Panel found is searched.
Node* Node::Find(std::string_view nameOrPath) const {
    auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        Node* first = Find(nameOrPath.substr(0, slash));
        return first ? first->Find(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (auto& c : children_)
        if (c->name_ == nameOrPath) return c.get();
    for (auto& c : children_)
        if (Node* n = c->Find(nameOrPath)) return n;
    return nullptr;
}

bool Node::ActiveInHierarchy() const {
    // Asked for every behaviour several times a frame. Every change of an active flag or of the
    // tree (and an engine coming or going) bumps the layout revision, so an answer holds until then.
    std::uint64_t revision = LayoutRevision();
    if (activeRevision_ == revision) return activeInHierarchy_;
    activeRevision_ = revision;
    // Stored first, so that the early return in the loop leaves the right answer cached.
    activeInHierarchy_ = false;
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    // Only nodes under an engine root count as shown; a loose subtree is never active.
    const Node* top = this;
    while (top->parent_) top = top->parent_;
    activeInHierarchy_ = !Engine::Exists() || top == &Engine::Current().Root() || top == &Engine::Current().Overlay();
    return activeInHierarchy_;
}

void Node::SetActive(bool active) {
    if (active == active_) return;
    bool was = ActiveInHierarchy();
    active_ = active;
    MarkChanged();
    bool now = ActiveInHierarchy();
    // Under a hidden parent the flag changes but was and now are both false, so nobody is notified
    // until the parent is shown.
    if (was != now) NotifyActivation(now);
}

void Node::NotifyActivation(bool nowActive) {
    // Parents hear first when shown; children first when hidden.
    if (nowActive) {
        // Indexed, because a callback may append to the vector and invalidate iterators.
        for (std::size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i].get();
            if (b->enabled_) b->OnEnable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i].get();
        // A child switched off by its own flag was hidden before and stays hidden, so its subtree
        // hears nothing.
        if (c->active_) c->NotifyActivation(nowActive);
    }
    if (!nowActive) {
        for (std::size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i].get();
            // Tasks stop even for a disabled behaviour, and before OnDisable runs; invokes are
            // left alone, unlike in Destroy.
            if (Engine::Exists()) Engine::Current().Tasks().StopOwnedBy(b);
            if (b->enabled_) b->OnDisable();
        }
    }
}

namespace {
// An inactive node hides its whole subtree, so covers inside it do not count.
bool ShowsACover(const Node& n) {
    if (!n.ActiveSelf()) return false;
    if (n.CoversBelow()) return true;
    for (const auto& c : n.Children())
        if (ShowsACover(*c)) return true;
    return false;
}
}  // namespace

bool Node::InSight() const {
    if (!ActiveInHierarchy()) return false;
    // Drawn after a node: the later siblings of it and of each of its parents, with what they
    // hold; and, over the whole scene, the overlay.
    const Node* n = this;
    for (; n->parent_; n = n->parent_) {
        const auto& kids = n->parent_->children_;
        for (std::size_t i = n->SiblingIndex() + 1; i < kids.size(); ++i)
            if (ShowsACover(*kids[i])) return false;
    }
    // The loop leaves n at the top of the tree. The overlay can only cover nodes of the main
    // scene; a node inside the overlay was already checked against its later siblings.
    return !(Engine::Exists() && n == &Engine::Current().Root() && ShowsACover(Engine::Current().Overlay()));
}

Rect Node::WorldRect() const {
    Vec2 p = position_;
    for (const Node* n = parent_; n; n = n->parent_) p = p + n->position_;
    return {p.x, p.y, size_.x, size_.y};
}

// Inverse of the sum in WorldRect: with parents at (100, 50) and (10, 0), world (150, 80) is
// stored as (40, 30).
void Node::SetWorldPosition(Vec2 p) {
    Vec2 base{};
    for (const Node* n = parent_; n; n = n->parent_) base = base + n->position_;
    SetPosition(p - base);
}

// Calling this again returns the existing component, so references handed out earlier stay valid;
// the other Add methods work the same way.
Text& Node::AddText() {
    if (!text_) {
        text_ = std::make_unique<Text>();
        text_->owner_ = this;
        MarkChanged();
    }
    return *text_;
}
Image& Node::AddImage() {
    if (!image_) {
        image_ = std::make_unique<Image>();
        image_->owner_ = this;
        MarkChanged();
    }
    return *image_;
}
Button& Node::AddButton() { if (!button_) button_ = std::make_unique<Button>(); return *button_; }
Toggle& Node::AddToggle() { if (!toggle_) toggle_ = std::make_unique<Toggle>(); return *toggle_; }
InputField& Node::AddInputField() {
    if (!input_) {
        input_ = std::make_unique<InputField>();
        input_->owner_ = this;
        MarkChanged();
    }
    return *input_;
}
LayoutGroup& Node::AddLayout(LayoutKind kind) {
    if (!layout_) layout_ = std::make_unique<LayoutGroup>();
    // Applied on every call, so asking again with another kind switches the existing layout.
    layout_->kind = kind;
    MarkChanged();
    return *layout_;
}
Animator& Node::AddAnimator() { if (!animator_) animator_ = std::make_unique<Animator>(); return *animator_; }

void Node::Attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    // Set before Awake so the behaviour can reach its node there. Awake runs even on a hidden
    // node, while OnEnable then waits for NotifyActivation.
    raw->node_ = this;
    behaviours_.push_back(std::move(b));
    if (Engine::Exists()) Engine::Current().Register(raw);
    raw->awake_ = true;
    raw->Awake();
    if (ActiveInHierarchy() && raw->enabled_) raw->OnEnable();
}

bool Node::Receivespointer() const {
    if (button_ || toggle_ || input_) return true;
    for (auto& b : behaviours_)
        if (b->HandlesPointer()) return true;
    return false;
}

// Does nothing for a node without a parent, so the top of a tree cannot be destroyed this way.
// OnDisable comes first, then OnDestroy, both while the subtree is still attached and its parents
// can be reached.
void Node::Destroy(Node* node) {
    if (!node || !node->parent_) return;
    bool was = node->ActiveInHierarchy();
    if (was) node->NotifyActivation(false);
    std::vector<Node*> all{node};
    node->ForEachDescendant([&](Node* n) { all.push_back(n); });
    for (Node* n : all)
        for (auto& b : n->behaviours_) {
            b->OnDestroy();
            if (Engine::Exists()) {
                Engine::Current().Tasks().StopOwnedBy(b.get());
                Engine::Current().Tasks().CancelInvokesOwnedBy(b.get());
            }
        }
    // With an engine, Bury takes over the subtree; without one, self frees it on return.
    auto self = node->Detach();
    if (Engine::Exists())
        Engine::Current().Bury(std::move(self));
}

}  // namespace engine
