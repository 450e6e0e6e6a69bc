/*
 * Builds the menu widgets from engine nodes and keeps their colours and captions current. Box and
 * Label pass their colour to Track, which files the node under a palette role in one shared
 * registry. When the theme manager updates, RepaintAll recolours that registry through Repaint,
 * raises the generation count and then runs the owners' own hooks. Entries carry a weak lifetime
 * handle, so those of destroyed nodes are dropped at the next repaint. Captions take a separate
 * path: LocalizedText listens for locale changes and looks its key up again.
 */
#include "themes/ScreenKit.h"

#include "platform/Localization.h"
#include "themes/ThemeManager.h"

using engine::Color;
using engine::Node;
using engine::Rect;

namespace kit {

// Surfaces are the theme's light colour on its main background, text its dark colour; secondary
// text sits between the two so it stays readable in light and dark themes alike.
Palette Colors() {
    const Theme& t = ThemeManager::CurrentTheme();
    Palette p;
    p.page = t.backgroundMain;
    p.card = t.lightColor;
    p.cardAlt = engine::Lerp(t.lightColor, t.moreBackgroundColor, 0.45f);
    p.text = t.darkColor;
    // A quarter of the way from text to surface: Classic's red channel goes from 30 towards 255
    // and lands near 86.
    p.subtle = engine::Lerp(t.darkColor, t.lightColor, 0.25f);
    p.accent = t.accentColor;
    p.onAccent = t.lightColor;
    p.scrim = Color{0.05f, 0.07f, 0.12f, 0.55f};
    return p;
}

namespace {

// A tracked node stores its role, not its colour, so one entry can be resolved against whichever
// theme is current.
enum class Role { Page, Card, CardAlt, Text, Subtle, Accent, OnAccent };

// node is a raw pointer, to be followed only while alive has not expired; text chooses between the
// text and the image component.
struct Tracked {
    std::weak_ptr<void> alive;
    Node* node;
    Role role;
    bool text;
};

// Declared ahead because Hook registers it, while its body needs Repaint and Hooks from further
// down.
void RepaintAll();

// The kit repaints at the end of the theme manager's own update.
void Hook() {
    // A static initialiser runs once, so RepaintAll is registered a single time however often the
    // lists are asked for.
    static const bool hooked = (ThemeManager::AfterUpdate(RepaintAll), true);
    (void)hooked;
}

// Reaching the list also installs the hook, so a node cannot be tracked without repaints being
// connected.
std::vector<Tracked>& Registry() {
    Hook();
    static std::vector<Tracked> r;
    return r;
}

Color Of(const Palette& p, Role role) {
    switch (role) {
    case Role::Page: return p.page;
    case Role::Card: return p.card;
    case Role::CardAlt: return p.cardAlt;
    case Role::Text: return p.text;
    case Role::Subtle: return p.subtle;
    case Role::Accent: return p.accent;
    case Role::OnAccent: return p.onAccent;
    }
    return p.text;
}

// Alpha is left out so a translucent shade of a palette colour still finds its role. The match is
// exact, so a colour blended or adjusted by the caller finds none.
bool SameHue(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A colour of the current palette is remembered by its role; any other colour is the owner's.
void Track(Node* n, Color c, bool text) {
    // The first match wins. Card and onAccent are both the theme's light colour, so such a graphic
    // is filed as Card and still gets the right colour later.
    static const Role kOrder[] = {Role::Text, Role::Accent, Role::Subtle, Role::Page, Role::Card, Role::CardAlt};
    Palette p = Colors();
    for (Role r : kOrder) {
        if (SameHue(c, Of(p, r))) {
            Registry().push_back({n->Lifetime(), n, r, text});
            return;
        }
    }
}

}  // namespace

void Repaint() {
    Palette p = Colors();
    auto& reg = Registry();
    // Has to come first: the loop below follows node without a check of its own.
    std::erase_if(reg, [](const Tracked& t) { return t.alive.expired(); });
    for (auto& t : reg) {
        Color c = Of(p, t.role);
        if (t.text) {
            if (auto* text = t.node->GetText()) {
                c.a = text->GetColor().a;
                text->SetColor(c);
            }
        } else if (auto* img = t.node->GetImage()) {
            c.a = img->GetColor().a;
            img->SetColor(c);
        }
    }
}

namespace {
// alive belongs to the owner given to OnRepaint; once it has expired, f is dropped instead of
// called.
struct RepaintHook {
    std::weak_ptr<void> alive;
    std::function<void()> f;
};
std::vector<RepaintHook>& Hooks() {
    Hook();
    static std::vector<RepaintHook> h;
    return h;
}

int generation = 0;

void RepaintAll() {
    Repaint();
    // Raised before the hooks run, so a hook that reads Generation() sees the new count.
    ++generation;
    auto& hooks = Hooks();
    std::erase_if(hooks, [](const RepaintHook& h) { return h.alive.expired(); });
    // A hook may call OnRepaint, and growing the vector under the loop would invalidate its
    // iterators. A hook added that way first runs at the next repaint.
    auto copy = hooks;
    for (auto& h : copy) h.f();
}
}  // namespace

int Generation() { return generation; }

void OnRepaint(Node* owner, std::function<void()> f) { Hooks().push_back({owner->Lifetime(), std::move(f)}); }

// Removes every entry of the node, so it has to be called after the builder that tracked it.
void Untrack(Node* n) {
    std::erase_if(Registry(), [n](const Tracked& t) { return t.node == n; });
}

std::string T(const std::string& key) { return engine::Localization::Current().Get("UI Text", key); }

void LocalizedText::Awake() {
    // The listener captures this, so the destructor has to remove it or a later locale change
    // would call into a destroyed object.
    listener_ = engine::Localization::Current().OnLocaleChanged([this] { Refresh(); });
    Refresh();
}

LocalizedText::~LocalizedText() { engine::Localization::Current().RemoveListener(listener_); }

// Looks the key up afresh on each call and passes the result through format_ when one was given.
// Does nothing on a node without a text component.
void LocalizedText::Refresh() {
    auto* t = node()->GetText();
    if (!t) return;
    std::string s = T(key_);
    t->SetText(format_ ? format_(s) : s);
}

// The colour follows later themes only if it equals one in the palette at this moment, so pass it
// straight from Colors().
Node* Box(Node* parent, const std::string& name, Rect r, Color c, float radius) {
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& img = n->AddImage();
    img.SetColor(c);
    img.SetCornerRadius(radius);
    Track(n, c, false);
    return n;
}

Node* Label(Node* parent, const std::string& name, Rect r, const std::string& text, float size, Color c,
            engine::Align align, bool bold) {
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& t = n->AddText();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(c);
    t.SetAlignment(align);
    t.SetBold(bold);
    Track(n, c, true);
    return n;
}

Node* KeyLabel(Node* parent, const std::string& name, Rect r, const std::string& key, float size, Color c,
               engine::Align align, bool bold) {
    Node* n = Label(parent, name, r, "", size, c, align, bold);
    // Added after Label so the text component already exists when Awake fills in the caption.
    n->AddBehaviour<LocalizedText>(key);
    return n;
}

Node* Icon(Node* parent, const std::string& name, Rect r, const std::string& sprite, Color c) {
    Node* n = Box(parent, name, r, c);
    n->GetImage()->SetSprite(sprite);
    return n;
}

Node* TextButton(Node* parent, const std::string& name, Rect r, const std::string& key, Color fill, Color textColor,
                 std::function<void()> onClick, float fontSize) {
    // Half the height as radius makes the ends semicircles: a button 120 high gets 60.
    Node* n = Box(parent, name, r, fill, r.h / 2);
    auto& b = n->AddButton();
    // An empty function is not added, since calling one throws.
    if (onClick) b.onClick.AddListener(std::move(onClick));
    KeyLabel(n, "Text", {0, 0, r.w, r.h}, key, fontSize, textColor, engine::Align::Center, true);
    return n;
}

Node* IconButton(Node* parent, const std::string& name, Rect r, const std::string& sprite, Color c,
                 std::function<void()> onClick) {
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& b = n->AddButton();
    if (onClick) b.onClick.AddListener(std::move(onClick));
    // A 100 by 100 button gets a pad of 20 and a 60 by 60 icon, while the full square stays the
    // button's area.
    float pad = r.w * 0.2f;
    Icon(n, "Icon", {pad, pad, r.w - 2 * pad, r.h - 2 * pad}, sprite, c);
    return n;
}

Node* Switch(Node* parent, const std::string& name, Rect r) {
    auto pal = Colors();
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& toggle = n->AddToggle();
    Node* track = Box(n, "Track", {0, 0, r.w, r.h}, pal.cardAlt, r.h / 2);
    // Box filed the track under a role; a repaint would then give it the off colour even while the
    // switch is on.
    Untrack(track);
    // The knob keeps 6 units clear on each side: in a 120 by 60 switch it is 48 wide and moves
    // between x = 6 and x = 66.
    float k = r.h - 12;
    Node* knob = Box(track, "Knob", {6, 6, k, k}, Color::White(), k / 2);
    // White is also Classic's card colour, so Box may have tracked the knob; it has to stay white
    // in other themes.
    Untrack(knob);
    // Captures by value because the toggle and the repaint hook keep copies after Switch returns.
    // The palette is read inside, so each call uses the theme of that moment.
    auto draw = [track, knob, r, k](bool on) {
        auto p = Colors();
        track->GetImage()->SetColor(on ? p.accent : p.cardAlt);
        knob->SetPosition({on ? r.w - k - 6 : 6, 6});
    };
    draw(toggle.IsOn());
    toggle.onValueChanged.AddListener(draw);
    // The track's colour follows the value, so it repaints itself with the theme.
    OnRepaint(n, [draw, t = &toggle] { draw(t->IsOn()); });
    return n;
}

namespace {
// f_ is called unchecked, so it must not be empty.
class ShowHook : public engine::Behaviour {
public:
    explicit ShowHook(std::function<void()> f) : f_(std::move(f)) {}
    void OnEnable() override { f_(); }

private:
    std::function<void()> f_;
};
}  // namespace

void OnShow(Node* n, std::function<void()> f) { n->AddBehaviour<ShowHook>(std::move(f)); }

void Pop(Node* panel) {
    if (panel) panel->AddAnimator().Play("Open");
}

Node* ModalCard(Node* parent, const std::string& name, Rect card, Node** cardOut) {
    auto pal = Colors();
    // The scrim's colour matches no role, so it stays the same through theme changes while the
    // card on it follows.
    Node* panel = Box(parent, name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}, pal.scrim);
    Node* c = Box(panel, "Card", card, pal.card, 48);
    if (cardOut) *cardOut = c;
    return panel;
}

Node* Page(Node* parent, const std::string& name, const std::string& titleKey, std::function<void()> onBack,
           Node** bodyOut) {
    auto pal = Colors();
    Node* page = Box(parent, name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}, pal.page);
    Node* bar = page->CreateChild("TitleBar");
    bar->SetRect(0, 0, engine::kCanvasWidth, 170);
    IconButton(bar, "Back", {24, 35, 100, 100}, "icon:back", pal.text, std::move(onBack));
    // The title leaves 140 units on both sides, though only the left holds a button, so it stays
    // centred on the screen.
    KeyLabel(bar, "Title", {140, 35, engine::kCanvasWidth - 280, 100}, titleKey, 56, pal.text, engine::Align::Center,
             true);
    Node* body = page->CreateChild("Body");
    body->SetRect(0, 170, engine::kCanvasWidth, engine::kCanvasHeight - 170);
    if (bodyOut) *bodyOut = body;
    return page;
}

}  // namespace kit
