#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/PushService.h"

// Listens to the push-messaging service and writes what arrives to the log; a message changes
// nothing in the game.
class Notification : public engine::Behaviour {
public:
    void Start() override;
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const engine::PushMessage& e);
};
