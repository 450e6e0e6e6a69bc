#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Identity.h"

namespace engine {
class Node;
}

// Starts the hosted services of an online run: analytics collection, the remote-configuration
// fetch and its activation, the game-services sign-in and the hosted authentication, and keeps the
// identity the sign-in gave for the rest of the run (the tournaments' connect button fills it in
// too). Each result lands on the main thread.
class LoadFirebase : public std::enable_shared_from_this<LoadFirebase> {
public:
    // The identity of this run, which the platform keeps; empty until a sign-in succeeded.
    static inline std::string& AuthCode = engine::SignedInPlayer::AuthCode;
    static inline std::string& UserId = engine::SignedInPlayer::UserId;

    // What the hosted authentication gives for the sign-in's code. The desktop has none: unless a
    // test or another platform sets one, a sign-in stops at the game services' identity.
    struct HostedUser {
        enum class Outcome { Succeeded, Cancelled, Failed } outcome = Outcome::Failed;
        std::string displayName, userId, error;
    };
    using HostedDone = std::function<void(HostedUser)>;
    static inline std::function<void(const std::string& authCode, HostedDone)> hostedSignIn;

    // Starts the services; `loading` is the status line to write into, and `loaded` runs at each
    // of the results the start-up may go on after (the first one counts).
    void load(engine::Node* loading, std::function<void()> loaded);

private:
    void AfterPrerequisites(engine::Node* loading, const std::string& status);
    void Fetched(bool ok);
    void HostedSignedIn(const HostedUser& user);
    std::function<void()> loaded_;
};

// Shows a status text (a "UI Text" key) on a status line, in the language in force, and logs it.
void ShowStatus(engine::Node* line, const std::string& key);
