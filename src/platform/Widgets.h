#pragma once

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Event.h"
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
    // A line too long for the rectangle is cut, with an ellipsis at its end (a name).
    bool Ellipsis() const { return ellipsis_; }
    void SetEllipsis(bool e) { if (e != ellipsis_) { ellipsis_ = e; MarkLookChanged(owner_); } }

private:
    friend class Node;
    const Node* owner_ = nullptr;
    std::string value_;
    Color color_{0.2f, 0.2f, 0.2f, 1};
    float fontSize_ = 40;
    Align align_ = Align::Center;
    bool bold_ = false;
    bool wrap_ = false;
    bool ellipsis_ = false;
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

// A button does one thing. A second handler added to it is a wiring mistake (two screens both
// answering one press, each assuming it is the only one), so debug builds stop there; replace the
// handler with RemoveAllListeners first, or say the button is shared.
class ClickEvent : public Event<> {
public:
    void AddListener(Handler h) {
        assert((shared_ || Count() == 0) && "a second click handler on a single-purpose button");
        Event<>::AddListener(std::move(h));
    }
    // For a button that tells several listeners by design.
    void AllowSeveralHandlers() { shared_ = true; }

private:
    bool shared_ = false;
};

class Button {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v) { if (v != interactable_) { interactable_ = v; MarkChanged(); } }
    ClickEvent onClick;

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

// Room kept free inside a node's edges.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    static Insets All(float v) { return {v, v, v, v}; }
    // Left and right, top and bottom.
    static Insets Sides(float horizontal, float vertical) { return {horizontal, vertical, horizontal, vertical}; }
    friend bool operator==(const Insets&, const Insets&) = default;
};

// Where children sit inside the room a layout leaves them, along its axis or across it. Stretch
// (across only) makes each child as wide (or tall) as the room.
enum class Place { Start, Center, End, Stretch };

// Places the active children of its node inside its padding: in a row, a column or a grid of
// equal cells, one after the other with spacing between them. The engine applies it before
// drawing and hit testing, so a child that grows pushes the ones after it.
struct LayoutGroup {
    LayoutKind kind = LayoutKind::Vertical;
    float spacing = 0;
    Insets padding;
    Place along = Place::Center;   // the run of children along the row or column (grid: the block)
    Place across = Place::Center;  // each child across it (grid: the block)
    // A hidden child keeps its place, so showing or hiding it moves nothing else.
    bool keepHiddenPlaces = false;
    // Rows and columns: the last child takes all the room the others leave along the run.
    bool lastFills = false;
    Vec2 cellSize{100, 100};  // grid only
    int columns = 3;          // grid only
    friend bool operator==(const LayoutGroup&, const LayoutGroup&) = default;
};

// Places a node inside its parent by the parent's size, when no layout group of the parent places
// it: each edge sits at a share of the parent's width or height (0 left or top, 1 right or bottom),
// moved by an offset. Equal shares on an axis keep the node's size there: Centered(size) keeps a
// card in the middle, Bottom(h) a bar along the bottom edge, Fill() takes the whole parent.
struct Anchors {
    float left = 0, top = 0, right = 0, bottom = 0;
    Insets offset;  // added to each edge; right and bottom offsets count towards the right and down
    // The left and right edges measured against the whole width of the canvas the window shows
    // instead of the parent's (top and bottom still from the parent): a backdrop or a screen that
    // reaches the sides of a wide window from inside the portrait column.
    bool acrossCanvas = false;

    Anchors AcrossCanvas() const {
        Anchors a = *this;
        a.acrossCanvas = true;
        return a;
    }

    static Anchors Fill(Insets margin = {}) { return {0, 0, 1, 1, {margin.left, margin.top, -margin.right, -margin.bottom}}; }
    static Anchors Centered(Vec2 size, Vec2 shift = {}) {
        return {0.5f, 0.5f, 0.5f, 0.5f, {shift.x - size.x / 2, shift.y - size.y / 2, shift.x + size.x / 2, shift.y + size.y / 2}};
    }
    // Across the whole width, h high, its bottom `above` units over the parent's bottom edge.
    static Anchors Bottom(float h, float above = 0) { return {0, 1, 1, 1, {0, -above - h, 0, -above}}; }
    // Across the whole width from the top.
    static Anchors Top(float h, float below = 0) { return {0, 0, 1, 0, {0, below, 0, below + h}}; }
    // w wide and centred across, its top at y.
    static Anchors TopCentered(float y, Vec2 size) {
        return {0.5f, 0, 0.5f, 0, {-size.x / 2, y, size.x / 2, y + size.y}};
    }
    // w wide and centred across, its bottom `above` units over the parent's bottom edge.
    static Anchors BottomCentered(float above, Vec2 size) {
        return {0.5f, 1, 0.5f, 1, {-size.x / 2, -above - size.y, size.x / 2, -above}};
    }
    Rect In(Vec2 parent) const {
        float x0 = parent.x * left + offset.left, y0 = parent.y * top + offset.top;
        float x1 = parent.x * right + offset.right, y1 = parent.y * bottom + offset.bottom;
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const Anchors&, const Anchors&) = default;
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
