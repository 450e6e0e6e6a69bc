#include "platform/sdl/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/Clipboard.h"
#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/sdl/Offscreen.h"

namespace engine {

namespace {
int FramesFor(double seconds) { return static_cast<int>(std::lround(std::max(0.0, seconds) / ScriptPlayer::kFrameSeconds)); }
}  // namespace

ScriptPlayer::ScriptPlayer(Engine& engine, OffscreenTarget* target) : engine_(engine), target_(target) {
    // The screens take the shape of the pictures from the first frame.
    if (target_)
        engine_.SetCanvas(Letterbox::Fit(static_cast<float>(target_->Width()), static_cast<float>(target_->Height())).shown);
}

bool ScriptPlayer::Finished() const { return quit_ || engine_.QuitRequested(); }

// A hidden window runs no frames, so a game in the background sees no time pass and no input
// until it comes back; a script must not show it a clock a player never sees.
void ScriptPlayer::Frame() {
    // Answers already on their way arrive before the frame, as fast as on any machine.
    MainThread::AwaitPromised(kSettleSeconds);
    if (!engine_.InBackground()) engine_.Step(kFrameSeconds);
}

void ScriptPlayer::Advance(double seconds) {
    for (int i = FramesFor(seconds); i > 0 && !Finished(); --i) Frame();
}

bool ScriptPlayer::Shot(const std::string& path, std::string& error) {
    if (!target_) {
        error = "no off-screen target to draw " + path + " with";
        return false;
    }
    // Components start and layouts apply in a frame; a frame of no time shows the scene as built.
    if (engine_.FrameCount() == 0) engine_.Step(0);
    target_->Draw(engine_);
    return target_->SavePng(path, error);
}

bool ScriptPlayer::Run(const ScriptStep& s, std::string& error) {
    using K = ScriptStep::Kind;
    // Nobody can press a window that is not on screen.
    bool input = s.kind != K::Wait && s.kind != K::Shot && s.kind != K::Background && s.kind != K::Foreground &&
                 s.kind != K::Quit;
    if (input && engine_.InBackground()) return true;
    switch (s.kind) {
    case K::Wait: Advance(s.seconds); break;
    case K::Tap: engine_.Tap(s.from); Frame(); break;
    case K::Down: engine_.PointerDown(s.from); Frame(); break;
    case K::Move: engine_.PointerMove(s.from); Frame(); break;
    case K::Up: engine_.PointerUp(s.from); Frame(); break;
    case K::Drag: {
        engine_.PointerDown(s.from);
        Frame();
        int frames = std::max(1, FramesFor(s.seconds));
        for (int i = 1; i <= frames && !Finished(); ++i) {
            engine_.PointerMove(Lerp(s.from, s.to, static_cast<float>(i) / frames));
            Frame();
        }
        engine_.PointerUp(s.to);
        Frame();
        break;
    }
    case K::Key: engine_.KeyDown(s.key); Frame(); break;
    case K::Text: engine_.TextInput(s.text); Frame(); break;
    // Another program copied this: no frame, as nothing on the screen moves.
    case K::Clipboard: Clipboard::Current().WriteText(s.text); break;
    case K::Shot:
        if (!Shot(s.text, error)) return false;
        break;
    case K::Background: engine_.SetBackground(true); break;
    case K::Foreground: engine_.SetBackground(false); break;
    case K::Quit: quit_ = true; break;
    }
    return true;
}

bool ScriptPlayer::Play(const std::vector<ScriptStep>& steps, std::string& error) {
    for (auto& s : steps) {
        if (Finished()) break;
        if (!Run(s, error)) {
            error = "line " + std::to_string(s.line) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace engine
