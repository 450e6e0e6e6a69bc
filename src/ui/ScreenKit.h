#pragma once

#include <functional>
#include <string>
#include <vector>
#include <utility>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Types.h"

// Small builders shared by every screen (play screen, menus, progress screens), so every panel has
// the same look: rounded cards on the theme's background, the theme's accent for what can be pressed.
namespace kit {

struct Palette {
    engine::Color page;        // screen background
    engine::Color card;        // cards and panels
    engine::Color cardAlt;     // second-level surfaces: tracks, rows, chips
    engine::Color text;        // primary text
    engine::Color subtle;      // secondary text
    engine::Color accent;      // buttons, bars, the selected tab
    engine::Color onAccent;    // text on the accent
    engine::Color secondary;   // quiet buttons and discs on the page
    engine::Color squares;     // the board's lines
    engine::Color scrim;       // dims what lies behind a modal panel
};

// The current theme's colours.
Palette Colors();

// What a graphic's colour stands for. Page, Card, OnAccent, Text, Accent, Secondary and Squares
// are colours of the theme itself; CardAlt and Subtle are mixes of two of them.
enum class Role { Page, Card, CardAlt, Text, Subtle, Accent, OnAccent, Secondary, Squares };

// The colour a builder gives a graphic: a role, which follows the theme (with an alpha of its
// own), or a fixed colour that the graphic's owner looks after.
struct Tint {
    Tint(Role r, float a = 1) : role(r), alpha(a) {}
    Role role;
    float alpha;
    bool fixed = false;
    engine::Color color{};
    // The colour in the current theme.
    engine::Color Resolve() const;
};
inline Tint Fixed(engine::Color c) {
    Tint t(Role::Page);
    t.fixed = true;
    t.color = c;
    return t;
}

// What the colour themes give the kit, so that the kit needs nothing of them: the palette in
// force, and a way to hand a graphic of one of the theme's own colours to the theme's list for it
// (false when the themes keep no list for that role, or no theme manager is running).
struct ThemeLink {
    std::function<Palette()> palette;
    std::function<bool(engine::Node*, Role)> adopt;
};
void LinkTheme(ThemeLink link);
// Repaints the graphics the kit keeps itself, then runs the repaint hooks; the themes call it at
// the end of every theme update.
void RepaintAll();

// A graphic given a role follows the theme: a role that is one of the theme's colours (at full
// alpha) joins the theme's list for it; any other role, or any role while there is no theme
// manager, is repainted by the kit at the end of each theme update, keeping its alpha.
void Follow(engine::Node* n, Tint t);
// Runs after every repaint while owner lives: for pieces that colour themselves by state.
void OnRepaint(engine::Node* owner, std::function<void()> f);

// Text of the "UI Text" table in the selected language.
std::string T(const std::string& key);
// The pattern with {0}, {1}... replaced by the arguments in order.
std::string Format(std::string pattern, const std::vector<std::string>& args);

// A text that follows the selected language: re-reads its entry when the language changes.
class LocalizedText : public engine::Behaviour {
public:
    explicit LocalizedText(std::string key, std::function<std::string(const std::string&)> format = {})
        : key_(std::move(key)), format_(std::move(format)) {}
    ~LocalizedText() override;
    void Awake() override;
    void OnEnable() override { Refresh(); }
    void Refresh();
    const std::string& Key() const { return key_; }
    // Shows another entry from now on.
    void SetKey(std::string key) {
        key_ = std::move(key);
        Refresh();
    }

private:
    int listener_ = 0;
    std::string key_;
    std::function<std::string(const std::string&)> format_;
};

// A node that only places and holds others: nothing of its own is drawn.
engine::Node* Group(engine::Node* parent, const std::string& name, engine::Rect r);

// How a column or row places its children: room inside its edges, the gap between children,
// where the run sits along it and each child across it. Hidden children close up unless they
// keep their places.
struct Flow {
    float spacing = 0;
    engine::Insets padding = {};
    engine::Place along = engine::Place::Start;
    engine::Place across = engine::Place::Start;
    bool keepHiddenPlaces = false;
    bool lastFills = false;  // the last child takes the room the others leave
};
// A group whose children stand one under the other (Column) or side by side (Row), in the order
// they are added, each at its own size: a child that grows pushes the ones after it.
engine::Node* Column(engine::Node* parent, const std::string& name, engine::Rect r, Flow flow);
engine::Node* Row(engine::Node* parent, const std::string& name, engine::Rect r, Flow flow);
// Lays out the children of a node another builder made (a card, a page's body) as Column or Row
// does; returns the node.
engine::Node* Arrange(engine::Node* n, engine::LayoutKind kind, Flow flow);
// Ties a node a builder made to its parent's size (see engine::Anchors); returns the node.
engine::Node* Anchor(engine::Node* n, engine::Anchors anchors);
// Ties a piece of this size to its parent's top right corner, `right` in from the right edge.
engine::Anchors TopRight(float right, float top, engine::Vec2 size);
// A group tied to its parent's size (see engine::Anchors).
engine::Node* Anchored(engine::Node* parent, const std::string& name, engine::Anchors anchors);
engine::Node* Box(engine::Node* parent, const std::string& name, engine::Rect r, Tint c, float radius = 0);
engine::Node* Label(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& text,
                    float size, Tint c, engine::Align align = engine::Align::Center, bool bold = false);
// A label whose text is the "UI Text" entry of key, kept in the selected language.
engine::Node* KeyLabel(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& key,
                       float size, Tint c, engine::Align align = engine::Align::Center, bool bold = false);
engine::Node* Icon(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& sprite,
                   Tint c);
// A rounded button with a caption from the "UI Text" table.
engine::Node* TextButton(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& key,
                         Tint fill, Tint textColor, std::function<void()> onClick,
                         float fontSize = 46);
engine::Node* IconButton(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& sprite,
                         Tint c, std::function<void()> onClick);
// An on/off switch: the node carries the toggle, its track and knob follow the value.
engine::Node* Switch(engine::Node* parent, const std::string& name, engine::Rect r);
// Runs f each time the node is shown.
void OnShow(engine::Node* n, std::function<void()> f);

// A press held on its node for `seconds` runs the action; the tap that ends such a press is then
// no tap: the node's click handler asks TakeLongPress() first.
class LongPress : public engine::Behaviour {
public:
    LongPress(float seconds, std::function<void()> action) : seconds_(seconds), action_(std::move(action)) {}
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const engine::PointerEvent&) override;
    void OnPointerUp(const engine::PointerEvent&) override;
    void OnDisable() override { Cancel(); }
    // Whether the press that just ended was a long one; true once per long press.
    bool TakeLongPress() { return std::exchange(fired_, false); }

private:
    void Cancel();
    float seconds_;
    std::function<void()> action_;
    engine::TaskId pending_ = 0;
    bool fired_ = false;
};
// Plays the opening pop of a panel that just appeared.
void Pop(engine::Node* panel);

// The screens are laid out on the portrait canvas; in a window wider than that, this paints the
// room beside a surface that spans the column (a page, a scrim, a bar): a first child as high as
// the surface and as wide as all the canvas the window shows, in the surface's colour, that takes
// the taps there as the surface does in the column. Call it before the surface gets its content.
engine::Node* Backdrop(engine::Node* surface, Tint c);

// A full-canvas panel: a scrim that swallows taps and a card in the middle.
engine::Node* ModalCard(engine::Node* parent, const std::string& name, engine::Rect card, engine::Node** cardOut);
// A full-screen page with a title bar and a back button.
engine::Node* Page(engine::Node* parent, const std::string& name, const std::string& titleKey,
                   std::function<void()> onBack, engine::Node** bodyOut, engine::Node** backOut = nullptr);

}  // namespace kit
