#pragma once

#include <functional>
#include <string>

namespace engine {

// What the platform's game-services sign-in gives: the player id the game server knows the player
// by, and a server authorisation code. The code is a secret: it is never logged or shown.
struct PlayerIdentity {
    bool ok = false;
    std::string playerId;
    std::string authCode;
    // Why there is none, for the log.
    std::string error;
};

// The identity this run signed in with, which the game server knows the player by: the player id
// and the authorisation code. Empty until a sign-in succeeded; a wiped store takes it along.
struct SignedInPlayer {
    static inline std::string UserId;
    static inline std::string AuthCode;
};

// The platform's game-services sign-in. An identity belongs to one installation; creating one is
// the player's choice, so a sign-in that may not prompt only loads an identity that exists.
class IdentityProvider {
public:
    using Done = std::function<void(PlayerIdentity)>;
    virtual ~IdentityProvider() = default;
    // `done` runs on the main thread, from the main-thread queue, exactly once.
    virtual void SignIn(bool mayPrompt, Done done) = 0;

    // The provider game code uses; one that knows nobody until the app or a test sets another.
    static IdentityProvider& Current();
    static void SetCurrent(IdentityProvider* p);
};

// Knows nobody: every sign-in fails. What runs while nothing is wired.
class NoIdentityProvider : public IdentityProvider {
public:
    void SignIn(bool mayPrompt, Done done) override;
};

// A test double: answers with the identity a test sets, or fails when it has none. A sign-in
// that may prompt creates `created` when nothing is set yet, as the desktop provider does.
class FakeIdentityProvider : public IdentityProvider {
public:
    void SignIn(bool mayPrompt, Done done) override;
    void Set(std::string playerId, std::string authCode) {
        identity_ = {true, std::move(playerId), std::move(authCode), {}};
    }
    void Clear() { identity_ = {}; }
    // What a prompting sign-in creates when nothing is set; none when empty.
    std::string created;
    int signIns = 0;
    bool lastMayPrompt = false;

private:
    PlayerIdentity identity_;
};

}  // namespace engine
