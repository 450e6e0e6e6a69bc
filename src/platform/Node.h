#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Types.h"
#include "platform/Widgets.h"

namespace engine {

class Behaviour;

// One screen object of the retained scene tree. A node owns its children, its widget parts and
// its behaviours. It is drawn only while it and all its parents are active.
class Node {
public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Tree.
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int SiblingIndex() const;
    Node* CreateChild(std::string name);
    Node* AddChild(std::unique_ptr<Node> child);
    // Moves this node under another parent, keeping its local position.
    void SetParent(Node* parent);
    // Draw order among siblings: the last child is drawn on top.
    void SetAsLastSibling();
    // The first descendant (depth first, self excluded) with this name, or a "/" separated path.
    Node* Find(std::string_view nameOrPath) const;
    template <class F>
    void ForEachDescendant(F&& f) {
        for (auto& c : children_) {
            f(c.get());
            c->ForEachDescendant(f);
        }
    }

    // Activation.
    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Rectangle in the parent's space (top-left corner and size, canvas units).
    Vec2 Position() const { return position_; }
    void SetPosition(Vec2 p) { if (!(p == position_)) { position_ = p; MarkChanged(); } }
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s) { if (!(s == size_)) { size_ = s; MarkChanged(); } }
    void SetRect(float x, float y, float w, float h) { SetPosition({x, y}); SetSize({w, h}); }
    Rect WorldRect() const;
    Vec2 WorldPosition() const { auto r = WorldRect(); return {r.x, r.y}; }
    void SetWorldPosition(Vec2 p);
    // Rotation in degrees about the rectangle's centre, clockwise; drawing only.
    float Rotation() const { return rotation_; }
    void SetRotation(float deg) { if (deg != rotation_) { rotation_ = deg; MarkChanged(); } }
    // Keeps the node's rectangle tied to its parent's size (set at once, and again every frame);
    // a layout group of the parent places the node instead when it has one.
    void SetAnchors(Anchors a);
    const std::optional<Anchors>& GetAnchors() const { return anchors_; }
    // Internal: the engine's layout pass puts an anchored node in place again.
    void ApplyAnchors();
    // Children are drawn clipped to this node's rectangle (scrolled or sliding content).
    bool ClipsChildren() const { return clip_; }
    void SetClipsChildren(bool c) { clip_ = c; MarkChanged(); }
    // While shown, the node hides everything drawn before it (a full-screen page).
    bool CoversBelow() const { return covers_; }
    void SetCoversBelow(bool c) { covers_ = c; }
    // Whether the node is shown and no shown cover drawn after it hides it.
    bool InSight() const;

    // Widget parts, created on demand.
    Text* GetText() const { return text_.get(); }
    Image* GetImage() const { return image_.get(); }
    Button* GetButton() const { return button_.get(); }
    Toggle* GetToggle() const { return toggle_.get(); }
    InputField* GetInputField() const { return input_.get(); }
    LayoutGroup* GetLayout() const { return layout_.get(); }
    Animator* GetAnimator() const { return animator_.get(); }
    Text& AddText();
    Image& AddImage();
    Button& AddButton();
    Toggle& AddToggle();
    InputField& AddInputField();
    LayoutGroup& AddLayout(LayoutKind kind);
    Animator& AddAnimator();

    // Behaviours. Adding one runs its created hook at once, and its shown hook when the node is
    // active in the hierarchy; it is started before its first frame.
    template <class T, class... Args>
    T* AddBehaviour(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        Attach(std::move(b));
        return raw;
    }
    template <class T>
    T* GetBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetBehaviourInChildren() {
        if (auto* t = GetBehaviour<T>()) return t;
        for (auto& c : children_)
            if (auto* t = c->GetBehaviourInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours_; }

    // Stays valid while the node lives; lets sequences, tweens and delayed calls notice a node
    // that went away.
    std::weak_ptr<void> Lifetime() const { return alive_; }

    // Detaches the node from its parent at once (it stops being drawn, hit or updated) and frees
    // it at the end of the frame, so a handler may destroy the object it belongs to.
    static void Destroy(Node* node);

    // Internal: the engine calls these.
    void NotifyActivation(bool nowActive);
    bool Receivespointer() const;

private:
    void Attach(std::unique_ptr<Behaviour> b);
    std::unique_ptr<Node> Detach();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool active_ = true;
    Vec2 position_{};
    Vec2 size_{100, 100};
    float rotation_ = 0;
    bool clip_ = false;
    bool covers_ = false;
    std::optional<Anchors> anchors_;
    std::unique_ptr<Text> text_;
    std::unique_ptr<Image> image_;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Toggle> toggle_;
    std::unique_ptr<InputField> input_;
    std::unique_ptr<LayoutGroup> layout_;
    std::unique_ptr<Animator> animator_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::uint64_t activeRevision_ = 0;
    mutable bool activeInHierarchy_ = false;
};

// A template builds a subtree under a parent and returns its top node.
using Template = std::function<Node*(Node* parent)>;

}  // namespace engine
