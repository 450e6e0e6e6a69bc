#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace engine {

class Node;

// Bumped by every visible change, so the front end redraws only when something changed.
std::uint64_t Revision();
// Any change that may move, show, hide, reorder or reshape what is drawn.
void MarkChanged();
// A change of how one node's own text or picture looks and of nothing else (a text, a colour):
// the front end redraws that node's area without looking at the rest of the tree. Without a node
// it is an ordinary change.
void MarkLookChanged(const Node* node);
// Bumped by MarkChanged only.
std::uint64_t LayoutRevision();
// Counts look changes; the nodes changed since `from` are appended to `out`, or false when too
// many changed since then to be remembered.
std::uint64_t LookSerial();
bool LooksChangedSince(std::uint64_t from, std::vector<const Node*>& out);

// A list of handlers that can be cleared and added to, as buttons and switches need.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
    void RemoveAllListeners() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }
    void Invoke(Args... args) {
        // A handler may replace the list while it runs; call a copy.
        auto copy = handlers_;
        for (auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text {
public:
    const std::string& Value() const { return value_; }
    void SetText(std::string v) { if (v != value_) { value_ = std::move(v); MarkLookChanged(owner_); } }
    Color GetColor() const { return color_; }
    void SetColor(Color c) { if (!(c == color_)) { color_ = c; MarkLookChanged(owner_); } }
    float FontSize() const { return fontSize_; }
    void SetFontSize(float s) { fontSize_ = s; MarkLookChanged(owner_); }
    Align Alignment() const { return align_; }
    void SetAlignment(Align a) { align_ = a; MarkLookChanged(owner_); }
    bool Bold() const { return bold_; }
    void SetBold(bool b) { bold_ = b; MarkLookChanged(owner_); }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; MarkLookChanged(owner_); }

private:
    friend class Node;
    const Node* owner_ = nullptr;
    std::string value_;
    Color color_{0.2f, 0.2f, 0.2f, 1};
    float fontSize_ = 40;
    Align align_ = Align::Center;
    bool bold_ = false;
    bool wrap_ = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color c) {
        if (c == color_) return;
        // An opaque shape hides what lies under it: turning see-through (or back) changes more
        // than its own look.
        bool opacity = (c.a >= 1) != (color_.a >= 1);
        color_ = c;
        if (opacity) MarkChanged();
        else MarkLookChanged(owner_);
    }
    // A picture by resource name (assets/pictures/<name>.png) or a built-in icon name ("icon:pencil").
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string s) { if (s != sprite_) { sprite_ = std::move(s); MarkChanged(); } }
    float FillAmount() const { return fill_; }
    void SetFillAmount(float f) {
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        if (f != fill_) { fill_ = f; MarkChanged(); }
    }
    FillMethod Fill() const { return method_; }
    void SetFillMethod(FillMethod m) { method_ = m; MarkChanged(); }
    float CornerRadius() const { return radius_; }
    void SetCornerRadius(float r) { radius_ = r; MarkChanged(); }
    // Hollow rectangle of this line width (0 = filled).
    float Outline() const { return outline_; }
    void SetOutline(float w) { outline_ = w; MarkChanged(); }

private:
    friend class Node;
    const Node* owner_ = nullptr;
    Color color_ = Color::White();
    std::string sprite_;
    float fill_ = 1;
    FillMethod method_ = FillMethod::None;
    float radius_ = 0;
    float outline_ = 0;
};

class Button {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { if (v != interactable_) { interactable_ = v; MarkChanged(); } }
    Event<> onClick;

private:
    bool interactable_ = true;
};

class Toggle {
public:
    bool IsOn() const { return isOn_; }
    // Fires the change handlers when the value changes, as a tap does.
    void SetIsOn(bool v) {
        if (v == isOn_) return;
        isOn_ = v;
        MarkChanged();
        onValueChanged.Invoke(v);
    }
    void SetIsOnWithoutNotify(bool v) { if (v != isOn_) { isOn_ = v; MarkChanged(); } }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; MarkChanged(); }
    Event<bool> onValueChanged;

private:
    bool isOn_ = false;
    bool interactable_ = true;
};

class InputField {
public:
    const std::string& Value() const { return text_; }
    void SetText(std::string t) { if (t != text_) { text_ = std::move(t); MarkLookChanged(owner_); onValueChanged.Invoke(text_); } }
    std::size_t CharacterLimit() const { return limit_; }
    void SetCharacterLimit(std::size_t n) { limit_ = n; }
    bool Focused() const { return focused_; }
    void SetFocused(bool f) { if (f != focused_) { focused_ = f; MarkLookChanged(owner_); if (!f) onEndEdit.Invoke(text_); } }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; MarkChanged(); }
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

private:
    friend class Node;
    const Node* owner_ = nullptr;
    std::string text_;
    std::size_t limit_ = 0;  // 0 = no limit
    bool focused_ = false;
    bool interactable_ = true;
};

enum class LayoutKind { Horizontal, Vertical, Grid };

// Places the active children of its node; the engine applies it before drawing and hit testing.
struct LayoutGroup {
    LayoutKind kind = LayoutKind::Vertical;
    float spacing = 0;
    float padding = 0;
    Vec2 cellSize{100, 100};  // grid only
    int columns = 3;          // grid only
    bool centre = true;       // centre the row or column of children across the node
    friend bool operator==(const LayoutGroup&, const LayoutGroup&) = default;
};

// Named bool flags and a current state; the front end draws a few states as short effects.
class Animator {
public:
    void SetBool(const std::string& name, bool v) { flags_[name] = v; MarkChanged(); }
    bool GetBool(const std::string& name) const {
        auto it = flags_.find(name);
        return it != flags_.end() && it->second;
    }
    void Play(const std::string& state);
    const std::string& State() const { return state_; }
    // Game time at which the current state began playing.
    double StateStart() const { return stateStart_; }

private:
    std::map<std::string, bool> flags_;
    std::string state_;
    double stateStart_ = 0;
};

}  // namespace engine
