/*
 * Builds the controls of the screens from nodes and keeps their colours in step with the theme.
 * Box and Label create a node, colour it through Tint::Resolve and give it to Follow, and the
 * larger builders are put together from them. Follow hands the node to the linked theme if that
 * adopts it, or else records it here for RepaintAll. Controls whose colour depends on their state
 * register a hook with OnRepaint instead. LinkTheme belongs before the first screen is built,
 * because adoption is offered only once, when a node is followed.
 */
#include "ui/ScreenKit.h"

#include "platform/Engine.h"
#include "platform/Localization.h"
#include "ui/KeyboardFocus.h"

using engine::Color;
using engine::Node;
using engine::Rect;

namespace kit {

namespace {
// Both functions in the link may be empty: Colors then gives a default Palette and Follow keeps
// the nodes itself.
ThemeLink& Link() {
    static ThemeLink link;
    return link;
}
}  // namespace

void LinkTheme(ThemeLink link) { Link() = std::move(link); }

// Asks the theme on each call, so a stored Palette is only a snapshot; code that repaints has to
// call this again.
Palette Colors() { return Link().palette ? Link().palette() : Palette{}; }

namespace {

// Without a default case a compiler can warn when a new Role is left out here.
Color Of(const Palette& p, Role role) {
    switch (role) {
    case Role::Page: return p.page;
    case Role::Card: return p.card;
    case Role::CardAlt: return p.cardAlt;
    case Role::Text: return p.text;
    case Role::Subtle: return p.subtle;
    case Role::Accent: return p.accent;
    case Role::OnAccent: return p.onAccent;
    case Role::Secondary: return p.secondary;
    case Role::Squares: return p.squares;
    }
    return p.text;
}

// Graphics in a role the theme manager has no list for.
struct Tracked {
    std::weak_ptr<void> alive;
    Node* node;
    Role role;
};

// alive belongs to the owner node, so f may use only what lives at least as long as that node.
struct RepaintHook {
    std::weak_ptr<void> alive;
    std::function<void()> f;
};

std::vector<Tracked>& Registry() {
    static std::vector<Tracked> r;
    return r;
}

std::vector<RepaintHook>& Hooks() {
    static std::vector<RepaintHook> h;
    return h;
}

void Repaint() {
    Palette p = Colors();
    auto& reg = Registry();
    std::erase_if(reg, [](const Tracked& t) { return t.alive.expired(); });
    for (auto& t : reg) {
        Color c = Of(p, t.role);
        if (auto* img = t.node->GetImage()) {
            // Keeps the alpha the graphic has now, so one at 0.5 stays at 0.5 and only its hue
            // follows the theme.
            c.a = img->GetColor().a;
            img->SetColor(c);
        } else if (auto* text = t.node->GetText()) {
            c.a = text->GetColor().a;
            text->SetColor(c);
        }
    }
}

}  // namespace

void RepaintAll() {
    Repaint();
    auto& hooks = Hooks();
    std::erase_if(hooks, [](const RepaintHook& h) { return h.alive.expired(); });
    // A hook may build controls that register hooks of their own, which could reallocate the list
    // under the loop. Those added now first run at the next repaint.
    auto copy = hooks;
    for (auto& h : copy) h.f();
}

// A role's colour takes the tint's alpha in place of the palette's.
Color Tint::Resolve() const {
    if (fixed) return color;
    Color c = Of(Colors(), role);
    c.a = alpha;
    return c;
}

void Follow(Node* n, Tint t) {
    if (t.fixed) return;
    // Only opaque tints are offered to the theme. A translucent one is recorded here, where
    // Repaint preserves its alpha.
    if (t.alpha == 1 && Link().adopt && Link().adopt(n, t.role)) return;
    Registry().push_back({n->Lifetime(), n, t.role});
}

void OnRepaint(Node* owner, std::function<void()> f) { Hooks().push_back({owner->Lifetime(), std::move(f)}); }

std::string T(const std::string& key) { return engine::Localization::Current().Get("UI Text", key); }

// Puts args[i] in place of each "{i}": "{0}/{1}" with "3" and "9" gives "3/9". A mark without an
// argument stays as it is.
std::string Format(std::string s, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string mark = "{" + std::to_string(i) + "}";
        // The search goes on after the inserted text; otherwise an argument containing its own
        // mark would be replaced forever.
        for (auto at = s.find(mark); at != std::string::npos; at = s.find(mark, at + args[i].size()))
            s.replace(at, mark.size(), args[i]);
    }
    return s;
}

void LocalizedText::Awake() {
    // The listener holds this, so the destructor has to remove it before the object goes.
    listener_ = engine::Localization::Current().OnLocaleChanged([this] { Refresh(); });
    Refresh();
}

LocalizedText::~LocalizedText() { engine::Localization::Current().RemoveListener(listener_); }

void LocalizedText::Refresh() {
    auto* t = node()->GetText();
    if (!t) return;
    std::string s = T(key_);
    // The format is applied to the fresh translation each time, so the text is rebuilt in full
    // when the language changes.
    t->SetText(format_ ? format_(s) : s);
}

Node* Group(Node* parent, const std::string& name, Rect r) {
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    return n;
}

Node* Arrange(Node* n, engine::LayoutKind kind, Flow flow) {
    auto& l = n->AddLayout(kind);
    l.spacing = flow.spacing;
    l.padding = flow.padding;
    l.along = flow.along;
    l.across = flow.across;
    l.keepHiddenPlaces = flow.keepHiddenPlaces;
    l.lastFills = flow.lastFills;
    return n;
}

Node* Column(Node* parent, const std::string& name, Rect r, Flow flow) {
    return Arrange(Group(parent, name, r), engine::LayoutKind::Vertical, flow);
}

Node* Row(Node* parent, const std::string& name, Rect r, Flow flow) {
    return Arrange(Group(parent, name, r), engine::LayoutKind::Horizontal, flow);
}

Node* Anchor(Node* n, engine::Anchors anchors) {
    n->SetAnchors(anchors);
    return n;
}

// Both anchors sit on the parent's top right corner, so the horizontal offsets are negative. With
// right 24, top 10 and size 100 by 50 they are -124, 10, -24 and 60.
engine::Anchors TopRight(float right, float top, engine::Vec2 size) {
    return {1, 0, 1, 0, {-right - size.x, top, -right, top + size.y}};
}

Node* Anchored(Node* parent, const std::string& name, engine::Anchors anchors) {
    return Anchor(parent->CreateChild(name), anchors);
}

Node* Box(Node* parent, const std::string& name, Rect r, Tint c, float radius) {
    Node* n = Group(parent, name, r);
    auto& img = n->AddImage();
    img.SetColor(c.Resolve());
    img.SetCornerRadius(radius);
    // Comes after AddImage, so the node already has its graphic when the theme is offered it.
    Follow(n, c);
    return n;
}

Node* Label(Node* parent, const std::string& name, Rect r, const std::string& text, float size, Tint c,
            engine::Align align, bool bold) {
    Node* n = Group(parent, name, r);
    auto& t = n->AddText();
    t.SetText(text);
    t.SetFontSize(size);
    t.SetColor(c.Resolve());
    t.SetAlignment(align);
    t.SetBold(bold);
    Follow(n, c);
    return n;
}

Node* KeyLabel(Node* parent, const std::string& name, Rect r, const std::string& key, float size, Tint c,
               engine::Align align, bool bold) {
    // Starts empty; LocalizedText fills in the text for the key.
    Node* n = Label(parent, name, r, "", size, c, align, bold);
    n->AddBehaviour<LocalizedText>(key);
    return n;
}

Node* Icon(Node* parent, const std::string& name, Rect r, const std::string& sprite, Tint c) {
    Node* n = Box(parent, name, r, c);
    n->GetImage()->SetSprite(sprite);
    return n;
}

Node* TextButton(Node* parent, const std::string& name, Rect r, const std::string& key, Tint fill, Tint textColor,
                 std::function<void()> onClick, float fontSize) {
    Node* n = Box(parent, name, r, fill, r.h / 2);
    auto& b = n->AddButton();
    // Without onClick the button has no listener, and the keyboard focus passes over it.
    if (onClick) b.onClick.AddListener(std::move(onClick));
    KeyLabel(n, "Text", {}, key, fontSize, textColor, engine::Align::Center, true)
        ->SetAnchors(engine::Anchors::Fill());
    return n;
}

Node* IconButton(Node* parent, const std::string& name, Rect r, const std::string& sprite, Tint c,
                 std::function<void()> onClick) {
    // The button node has no image of its own, only its "Icon" child, so the focus ring around it
    // has square corners.
    Node* n = Group(parent, name, r);
    auto& b = n->AddButton();
    if (onClick) b.onClick.AddListener(std::move(onClick));
    // The picture keeps a fifth of the button's width clear on every side.
    float pad = r.w * 0.2f;
    Icon(n, "Icon", {}, sprite, c)->SetAnchors(engine::Anchors::Fill(engine::Insets::All(pad)));
    return n;
}

Node* Switch(Node* parent, const std::string& name, Rect r) {
    auto pal = Colors();
    Node* n = parent->CreateChild(name);
    n->SetRect(r.x, r.y, r.w, r.h);
    auto& toggle = n->AddToggle();
    // The track's colour follows the value, so it is fixed here and repainted below.
    Node* track = Box(n, "Track", {}, Fixed(pal.cardAlt), r.h / 2);
    track->SetAnchors(engine::Anchors::Fill());
    // The knob is a disc inset in the track, at its start when off and at its end when on.
    constexpr float kInset = 6;
    // In a switch of 100 by 60 the knob is 48 wide and sits at x = 6 when off and at 100 - 48 - 6
    // = 46 when on.
    float k = r.h - 2 * kInset;
    Node* knob = Box(track, "Knob", {kInset, kInset, k, k}, Fixed(Color::White()), k / 2);
    // Holds plain pointers to the track and the knob. Both are below n, and the hook registered
    // further down ends with n too.
    auto draw = [track, knob, r, k](bool on) {
        auto p = Colors();
        track->GetImage()->SetColor(on ? p.accent : p.cardAlt);
        knob->SetPosition({on ? r.w - k - kInset : kInset, kInset});
    };
    // The listener hears only later changes, so the starting state is drawn by hand.
    draw(toggle.IsOn());
    toggle.onValueChanged.AddListener(draw);
    OnRepaint(n, [draw, t = &toggle] { draw(t->IsOn()); });
    return n;
}

namespace {
class ShowHook : public engine::Behaviour {
public:
    explicit ShowHook(std::function<void()> f) : f_(std::move(f)) {}
    // Runs at every enabling, not just the first, and without testing f_, so OnShow needs a
    // function that can be called.
    void OnEnable() override { f_(); }

private:
    std::function<void()> f_;
};
}  // namespace

void OnShow(Node* n, std::function<void()> f) { n->AddBehaviour<ShowHook>(std::move(f)); }

void LongPress::OnPointerDown(const engine::PointerEvent&) {
    // Drops a timer still waiting from an earlier press, so at most one is pending.
    Cancel();
    fired_ = false;
    pending_ = Invoke(seconds_, [this] {
        // Cleared before the action runs, so a Cancel from within it does not try to cancel a
        // timer that has already fired. fired_ stays set through the release, until the next
        // press.
        pending_ = 0;
        fired_ = true;
        action_();
    });
}

void LongPress::OnPointerUp(const engine::PointerEvent&) { Cancel(); }

// pending_ is 0 when no timer waits, which makes repeated calls harmless.
void LongPress::Cancel() {
    if (pending_) engine::Engine::Current().Tasks().CancelInvoke(pending_);
    pending_ = 0;
}

void Pop(Node* panel) {
    if (panel) panel->AddAnimator().Play("Open");
}

Node* Backdrop(Node* surface, Tint c) {
    return Anchor(Box(surface, "Backdrop", {}, c), engine::Anchors::Fill().AcrossCanvas());
}

// Returns the whole panel, the node to show, hide or register; the contents go into the card given
// through cardOut.
Node* ModalCard(Node* parent, const std::string& name, Rect card, Node** cardOut) {
    constexpr float kCardRadius = 48;
    auto pal = Colors();
    // The scrim is the backdrop alone, so that it dims the column once.
    Node* panel = Group(parent, name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
    Backdrop(panel, Fixed(pal.scrim));
    Node* c = Box(panel, "Card", card, Role::Card, kCardRadius);
    if (cardOut) *cardOut = c;
    return panel;
}

// Returns the page itself; the contents belong in the node given through bodyOut, which begins
// below the title bar.
Node* Page(Node* parent, const std::string& name, const std::string& titleKey, std::function<void()> onBack,
           Node** bodyOut, Node** backOut) {
    constexpr float kBarHeight = 170, kButton = 100, kEdge = 24, kGap = 16;
    Node* page = Box(parent, name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}, Role::Page);
    Backdrop(page, Role::Page);
    page->SetCoversBelow(true);
    // The back button, then the title; the title keeps as much room on its right as the button
    // takes on its left, so it stays centred on the page.
    Node* bar =
        Row(page, "TitleBar", {}, {.spacing = kGap, .padding = {kEdge, 0, kEdge, 0}, .across = engine::Place::Center});
    bar->SetAnchors(engine::Anchors::Top(kBarHeight));
    Node* back = IconButton(bar, "Back", {0, 0, kButton, kButton}, "icon:back", Role::Text, std::move(onBack));
    if (backOut) *backOut = back;
    // Takes 2 * (24 + 100 + 16) = 280 off the canvas width.
    float titleW = engine::kCanvasWidth - 2 * (kEdge + kButton + kGap);
    KeyLabel(bar, "Title", {0, 0, titleW, kButton}, titleKey, 56, Role::Text, engine::Align::Center, true);
    Node* body = Anchored(page, "Body", engine::Anchors::Fill({.top = kBarHeight}));
    if (bodyOut) *bodyOut = body;
    // Escape presses the same button as a tap, so both ways back run onBack.
    BackButtons(page, {back});
    return page;
}

}  // namespace kit
