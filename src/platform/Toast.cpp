/*
 * Shows one message at a time as a named node in the engine's overlay. Show replaces whatever node
 * it finds under that name, and Current looks up the same name to read the text back.
 */
#include "platform/Toast.h"

#include "platform/Engine.h"

namespace engine {

namespace {
constexpr const char* kToastName = "Toast";
constexpr Vec2 kSize{860, 120};
// Low on the screen, under the play screen's number strip, which it must never cover.
constexpr float kAboveBottom = 30;
}  // namespace

void Toast::Show(const std::string& text, float seconds) {
    Engine& e = Engine::Current();
    if (Node* old = e.Overlay().Find(kToastName)) Node::Destroy(old);
    Node* toast = e.Overlay().CreateChild(kToastName);
    toast->SetAnchors(Anchors::BottomCentered(kAboveBottom, kSize));
    auto& bg = toast->AddImage();
    bg.SetColor(Color::Bytes(40, 40, 46, 230));
    bg.SetCornerRadius(kSize.y / 2);
    auto& t = toast->AddText();
    t.SetText(text);
    t.SetColor(Color::White());
    t.SetFontSize(40);
    // A later Show may destroy this node before the delay ends, so the delayed call uses the raw
    // pointer only while this token has not expired.
    std::weak_ptr<void> alive = toast->Lifetime();
    e.Tasks().Invoke(seconds, [toast, alive] {
        if (!alive.expired()) Node::Destroy(toast);
    }, nullptr, true);
}

std::string Toast::Current() {
    if (!Engine::Exists()) return {};
    Node* t = Engine::Current().Overlay().Find(kToastName);
    return t && t->GetText() ? t->GetText()->Value() : std::string{};
}

}  // namespace engine
