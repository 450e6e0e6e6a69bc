#pragma once

#include <string>

#include "platform/Identity.h"

namespace engine {

// The desktop's game-services sign-in: each installation gets a random player id and a random
// secret on the first sign-in that may prompt, kept in the store. Nothing about the computer or
// its user goes into either.
class DesktopIdentity : public IdentityProvider {
public:
    static constexpr const char* kPlayerIdKey = "gameServicesPlayerId";
    static constexpr const char* kAuthCodeKey = "gameServicesAuthCode";

    void SignIn(bool mayPrompt, Done done) override;

    // 16 bytes from the system's random source as 32 lowercase hex digits; empty when the source
    // fails.
    static std::string RandomHex128();
};

}  // namespace engine
