#include "services/Notification.h"

#include "platform/Log.h"

void Notification::Start() {
    auto& push = engine::PushService::Current();
    push.OnTokenReceived(&Notification::OnTokenReceived);
    push.OnMessageReceived(&Notification::OnMessageReceived);
}

void Notification::OnTokenReceived(const std::string&) {
    // The token is a credential of this device: it is never written down.
    engine::Log::Info("Received Reg Token:");
}

void Notification::OnMessageReceived(const engine::PushMessage& e) {
    // The sender comes from outside: one short line, with nothing that could start another.
    std::string from;
    for (char c : e.from.substr(0, 120))
        from += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    engine::Log::Info("Received a new Message from: " + from);
}
