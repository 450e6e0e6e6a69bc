#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Node;
}

// Starts the hosted services of an online run: analytics collection, the remote-configuration
// fetch and its activation, the game-services sign-in and the hosted authentication, and keeps
// the identity the sign-in gave for the rest of the run. Each result lands on the main thread.
class LoadFirebase : public std::enable_shared_from_this<LoadFirebase> {
public:
    // What the platform's game-services sign-in gives.
    struct Identity {
        std::string authCode;
        std::string playerId;
    };
    using SignInDone = std::function<void(std::optional<Identity>)>;
    // What the hosted authentication gives for the sign-in's code.
    struct HostedUser {
        enum class Outcome { Succeeded, Cancelled, Failed } outcome = Outcome::Failed;
        std::string displayName, userId, error;
    };
    using HostedDone = std::function<void(HostedUser)>;

    // The identity of this run, from a successful sign-in (also set by the manual sign-in).
    static inline std::optional<std::string> AuthCode;
    static inline std::optional<std::string> UserId;

    // The sign-in the start-up uses, and the hosted authentication behind it. Until the online
    // play provides an identity, the sign-in reports none; the desktop has no hosted
    // authentication of its own. Both report on the main thread.
    static inline std::function<void(SignInDone)> signIn;
    static inline std::function<void(const std::string& authCode, HostedDone)> hostedSignIn;

    // Starts the services; `loading` is the status line to write into.
    void load(engine::Node* loading);

private:
    void AfterPrerequisites(engine::Node* loading, const std::string& status);
    void Fetched(bool ok);
    void SignedIn(std::optional<Identity> identity);
    void HostedSignedIn(const HostedUser& user);
};

// Shows a status text (a "UI Text" key) on a status line, in the language in force.
void ShowStatus(engine::Node* line, const std::string& key);
