/*
 * Lets the keyboard do what a tap would: it finds the controls a tap could reach now, moves a ring
 * among them and presses the one inside it. Screens put main buttons, skipped nodes and back
 * actions in static lists, whose entries carry a weak lifetime so that destroyed nodes need no
 * unregistering. Update turns key presses into a move or a press, and LateUpdate checks that the
 * focus can still be reached and places the ring again. Reachable asks the engine's hit test each
 * time, so no code here has to know which panel is open.
 */
#include "ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "ui/ScreenKit.h"

using engine::Key;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace kit {

namespace {

// node may be followed only while alive has not expired; the raw pointer is not cleared when the
// node goes.
struct Marked {
    std::weak_ptr<void> alive;
    Node* node;
};

// One panel may have several entries. GoBack tries them in the order they were added until one
// returns true.
struct BackEntry {
    std::weak_ptr<void> alive;
    Node* panel;
    std::function<bool()> action;
};

std::vector<Marked>& Mains() {
    static std::vector<Marked> list;
    return list;
}

std::vector<Marked>& Skipped() {
    static std::vector<Marked> list;
    return list;
}

std::vector<BackEntry>& Backs() {
    static std::vector<BackEntry> list;
    return list;
}

// Run before the raw pointers are used: a dead one must not be followed, and a new node at the
// same address would match the old entry.
template <class T>
void Prune(std::vector<T>& list) {
    std::erase_if(list, [](const T& m) { return m.alive.expired(); });
}

// The lifetime test keeps a new node at a destroyed one's address from counting as skipped.
bool IsSkipped(const Node* n) {
    for (const Marked& m : Skipped())
        if (m.node == n && !m.alive.expired()) return true;
    return false;
}

// The control a tap at this node lands on: the node itself or the nearest parent that takes taps.
Node* ClickTarget(Node* n) {
    for (; n; n = n->Parent())
        if (n->GetButton() || n->GetToggle() || n->GetInputField()) return n;
    return nullptr;
}

// A button without listeners counts as nothing to do. The button is looked at before the toggle
// and the field, in the same order as in Press.
bool HasSomethingToDo(const Node* n) {
    if (auto* b = n->GetButton()) return b->Interactable() && b->onClick.Count() > 0;
    if (auto* t = n->GetToggle()) return t->Interactable();
    if (auto* f = n->GetInputField()) return f->Interactable();
    return false;
}

bool Reachable(Node* n) {
    if (!n || !n->ActiveInHierarchy() || !HasSomethingToDo(n) || IsSkipped(n)) return false;
    Rect r = n->WorldRect();
    if (r.w <= 0 || r.h <= 0) return false;
    Vec2 c = r.Center();
    if (!engine::Engine::Current().Canvas().Contains(c)) return false;
    // The topmost node at the centre may be the control's own label or icon, so the hit climbs to
    // what takes the tap. A panel in front leads to another control or to null, and the test
    // fails.
    return ClickTarget(engine::Engine::Current().HitTest(c)) == n;
}

// What a tap on the control would do.
void Press(Node* n) {
    if (auto* b = n->GetButton()) {
        if (b->Interactable()) b->onClick.Invoke();
    } else if (auto* t = n->GetToggle()) {
        if (t->Interactable()) t->SetIsOn(!t->IsOn());
    } else if (n->GetInputField()) {
        // A tap gives a field the typing; the engine does that on a real tap only.
        engine::Engine::Current().Tap(n->WorldRect().Center());
    }
}

// Needs no notion of panels: main buttons behind the front panel fail Reachable, so the first that
// passes can be tapped now.
Node* MainOfFront() {
    Prune(Mains());
    for (const Marked& m : Mains())
        if (Reachable(m.node)) return m.node;
    return nullptr;
}

}  // namespace

void BackButtons(Node* panel, std::vector<Node*> buttons) {
    // Only the panel's lifetime guards this entry, so the buttons must live as long as the panel,
    // as its children do.
    OnBack(panel, [buttons] {
        for (Node* b : buttons) {
            if (b && b->ActiveInHierarchy()) {
                Press(b);
                return true;
            }
        }
        return false;
    });
}

void OnBack(Node* panel, std::function<bool()> f) {
    if (panel) Backs().push_back({panel->Lifetime(), panel, std::move(f)});
}

void MainButton(Node* button) {
    if (button) Mains().push_back({button->Lifetime(), button});
}

void SkipFocus(Node* n) {
    if (n) Skipped().push_back({n->Lifetime(), n});
}

// Climbs from the node under the middle of the canvas, so an inner panel's action is tried before
// that of a panel around it. An action that returns false passes the key on, and must leave the
// nodes and the list as they were because the walk continues.
bool GoBack() {
    if (!engine::Engine::Exists()) return false;
    Prune(Backs());
    Node* hit = engine::Engine::Current().HitTest({engine::kCanvasWidth / 2, engine::kCanvasHeight / 2});
    for (Node* n = hit; n; n = n->Parent()) {
        for (const BackEntry& e : Backs()) {
            if (e.panel != n) continue;
            auto action = e.action;  // it may close the panel and drop the entry
            if (action()) return true;
        }
    }
    return false;
}

std::vector<Node*> ReachableControls() {
    std::vector<Node*> found;
    engine::Engine::Current().Root().ForEachDescendant([&](Node* n) {
        if ((n->GetButton() || n->GetToggle() || n->GetInputField()) && Reachable(n)) found.push_back(n);
    });
    // Reading order: rows from the top (controls whose middles are within half the smaller height
    // of each other share a row), left to right within a row.
    auto middle = [](Node* n) { return n->WorldRect().Center(); };
    std::stable_sort(found.begin(), found.end(), [&](Node* a, Node* b) { return middle(a).y < middle(b).y; });
    std::vector<Node*> ordered;
    for (std::size_t i = 0; i < found.size();) {
        std::size_t j = i + 1;
        while (j < found.size()) {
            // Each control is compared with the one before it, not with the first of the row. With
            // heights of 50 the tolerance is 25, so middles at 100, 120 and 140 make one row
            // although its ends are 40 apart.
            float tolerance = std::min(found[j - 1]->WorldRect().h, found[j]->WorldRect().h) / 2;
            if (middle(found[j]).y - middle(found[j - 1]).y > tolerance) break;
            ++j;
        }
        std::stable_sort(found.begin() + i, found.begin() + j, [&](Node* a, Node* b) { return middle(a).x < middle(b).x; });
        ordered.insert(ordered.end(), found.begin() + i, found.begin() + j);
        i = j;
    }
    return ordered;
}

// A newer instance keeps its place. The ring hangs under the engine's overlay, not under this
// node, so it has to be destroyed here unless it has already gone.
KeyboardFocus::~KeyboardFocus() {
    if (instance == this) instance = nullptr;
    if (!ringAlive_.expired()) Node::Destroy(ring_);
}

void KeyboardFocus::Awake() { instance = this; }

// A hidden control gives null although focused_ still holds it. This says nothing about the ring;
// Visible() adds that.
Node* KeyboardFocus::Focused() const {
    if (!focused_ || focusedAlive_.expired() || !focused_->ActiveInHierarchy()) return nullptr;
    return focused_;
}

void KeyboardFocus::SetFocus(Node* n) {
    focused_ = n;
    focusedAlive_ = n ? n->Lifetime() : std::weak_ptr<void>{};
    visible_ = n != nullptr;
    PlaceRing();
}

void KeyboardFocus::Update() {
    auto& engine = engine::Engine::Current();
    // A pointer took over: the focus hides until a key asks for it again.
    if (engine.PointerPresses() != presses_) {
        presses_ = engine.PointerPresses();
        if (visible_) {
            // focused_ stays, but the key handling asks Visible() first, so the next Tab starts
            // afresh instead of from the old place.
            visible_ = false;
            HideRing();
        }
    }
    const auto& keys = engine::Input::KeysDown();
    // While a text field has the typing, the keys belong to it, Tab included.
    if (keys.empty() || engine.FocusedField()) return;
    // Asked once for the whole batch of keys, so a press handled in the loop does not change who
    // owns the arrows halfway.
    const bool arrowsTaken = this->arrowsTaken && this->arrowsTaken();
    for (const engine::KeyPress& k : keys) {
        switch (k.key) {
        case Key::Tab: Move(k.shift ? -1 : 1); break;
        case Key::Left:
            if (!arrowsTaken) MoveTowards(-1, 0);
            break;
        case Key::Right:
            if (!arrowsTaken) MoveTowards(1, 0);
            break;
        case Key::Up:
            if (!arrowsTaken) MoveTowards(0, -1);
            break;
        case Key::Down:
            if (!arrowsTaken) MoveTowards(0, 1);
            break;
        case Key::Return:
        case Key::Space: {
            Node* target = Visible() && Reachable(Focused()) ? Focused() : nullptr;
            // Space needs a visible focus; only Return falls back to the main button.
            if (!target && k.key == Key::Return) target = MainOfFront();
            if (target) Press(target);
            break;
        }
        default: break;
        }
    }
}

void KeyboardFocus::LateUpdate() {
    if (!visible_) return;
    // The panel in front changed under the focus: carry on from its main button, or leave the
    // keys to the board when it is the board that came to the front.
    if (!Reachable(Focused())) {
        if (arrowsTaken && arrowsTaken()) {
            visible_ = false;
            HideRing();
            return;
        }
        Node* next = MainOfFront();
        if (!next) {
            auto all = ReachableControls();
            next = all.empty() ? nullptr : all.front();
        }
        focused_ = next;
        focusedAlive_ = next ? next->Lifetime() : std::weak_ptr<void>{};
        if (!next) {
            visible_ = false;
            HideRing();
            return;
        }
    }
    // Placed again on each call while visible, so the ring follows a control that moves or changes
    // size.
    PlaceRing();
}

void KeyboardFocus::Move(int step) {
    std::vector<Node*> all = ReachableControls();
    if (all.empty()) return;
    Node* current = Visible() ? Focused() : nullptr;
    auto at = std::find(all.begin(), all.end(), current);
    Node* next = nullptr;
    if (at == all.end()) {
        next = MainOfFront();
        if (!next) next = step > 0 ? all.front() : all.back();
    } else {
        // Wraps at both ends. Adding the size first keeps the left side from going negative: with
        // 5 controls, stepping back from index 0 gives (0 - 1 + 5) % 5 = 4.
        long i = (at - all.begin() + step + static_cast<long>(all.size())) % static_cast<long>(all.size());
        next = all[static_cast<std::size_t>(i)];
    }
    SetFocus(next);
}

// (dx, dy) is a unit step along one axis, with y growing downwards. If nothing lies that way the
// focus stays where it is; unlike Move, this does not wrap.
void KeyboardFocus::MoveTowards(float dx, float dy) {
    std::vector<Node*> all = ReachableControls();
    if (all.empty()) return;
    Node* current = Visible() ? Focused() : nullptr;
    if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
        Node* main = MainOfFront();
        SetFocus(main ? main : all.front());
        return;
    }
    Vec2 from = current->WorldRect().Center();
    Node* best = nullptr;
    float bestScore = 0;
    for (Node* n : all) {
        if (n == current) continue;
        Vec2 to = n->WorldRect().Center();
        float along = (to.x - from.x) * dx + (to.y - from.y) * dy;
        if (along <= 1) continue;
        float across = std::fabs((to.x - from.x) * dy) + std::fabs((to.y - from.y) * dx);
        // Straight ahead beats a little nearer but far to the side.
        float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    if (best) SetFocus(best);
}

void KeyboardFocus::PlaceRing() {
    Node* n = Visible() ? Focused() : nullptr;
    if (!n) {
        HideRing();
        return;
    }
    constexpr float kOuter = 6, kInner = 4, kGap = 6;
    // Built when first needed, and again if the overlay's copy has been destroyed.
    if (ringAlive_.expired()) {
        // Above every screen, toasts included: the ring is drawn from two outlines so it shows on
        // any colour, dark on light and light on dark.
        Node* ring = engine::Engine::Current().Overlay().CreateChild("FocusRing");
        ring->AddImage().SetOutline(kOuter);
        Node* inner = ring->CreateChild("Inner");
        inner->AddImage().SetOutline(kInner);
        inner->SetAnchors(engine::Anchors::Fill(engine::Insets::All(kOuter)));
        ring_ = ring;
        ringAlive_ = ring->Lifetime();
    }
    Palette p = Colors();
    Rect r = n->WorldRect();
    float radius = n->GetImage() ? n->GetImage()->CornerRadius() : 0;
    // The outer edge lies 12 outside the control: one at (50, 50) sized 200 by 100 gets a ring at
    // (38, 38) sized 224 by 124.
    ring_->SetRect(r.x - kGap - kOuter, r.y - kGap - kOuter, r.w + 2 * (kGap + kOuter), r.h + 2 * (kGap + kOuter));
    ring_->GetImage()->SetColor(p.text);
    // Each outline's radius grows by its distance from the control, so the curves stay parallel; a
    // square control keeps a square ring.
    ring_->GetImage()->SetCornerRadius(radius > 0 ? radius + kGap + kOuter : 0);
    Node* inner = ring_->Child(0);
    inner->GetImage()->SetColor(p.card);
    inner->GetImage()->SetCornerRadius(radius > 0 ? radius + kGap : 0);
    ring_->SetActive(true);
}

void KeyboardFocus::HideRing() {
    if (!ringAlive_.expired()) ring_->SetActive(false);
}

}  // namespace kit
