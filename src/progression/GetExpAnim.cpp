#include "progression/GetExpAnim.h"

#include "platform/Engine.h"
#include "platform/Node.h"

using engine::Node;
using engine::Vec2;

void GetExpAnim::Awake() {
    if (!Image) Image = node()->GetImage();
}

engine::Sequence GetExpAnim::StartAnimArray(bool activ) {
    co_await engine::WaitSeconds{delay * 0.3f};
    StartAnim(activ);
}

void GetExpAnim::StartAnim(bool activ) {
    Node* self = node();
    if (!LevelBar || !self->Parent()) return;
    auto& tasks = engine::Engine::Current().Tasks();
    // A flight already under way is put back first, so its start is not taken for the new one.
    if (move_ && move_->IsRunning()) move_->Rewind();
    Vec2 start = self->Position();
    engine::Rect to = LevelBar->WorldRect();
    Vec2 toCentre = to.Center();
    Vec2 parentWorld = self->Parent()->WorldPosition();
    Vec2 end{toCentre.x - self->Size().x / 2 - parentWorld.x, toCentre.y - self->Size().y / 2 - parentWorld.y};

    // The picture draws opaque while it flies, and gets its own alpha back when it lands.
    float alpha = 1;
    if (Image) {
        engine::Color c = Image->GetColor();
        alpha = c.a;
        c.a = 1;
        Image->SetColor(c);
    }
    self->SetRotation(0);
    turn_ = tasks.TweenRotation(*self, 180, 0.5f);
    move_ = tasks.TweenPosition(*self, end, 1.0f);
    move_->OnComplete([this, start, alpha, activ] {
        if (Image) {
            engine::Color c = Image->GetColor();
            c.a = alpha;
            Image->SetColor(c);
        }
        node()->SetPosition(start);
        // The half turn is for the flight; at rest the star stands upright again.
        if (turn_) turn_->Cancel();
        node()->SetRotation(0);
        node()->SetActive(activ);
    });
}
