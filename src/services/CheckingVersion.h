#pragma once

#include <memory>
#include <optional>

#include "platform/AppUpdate.h"
#include "platform/Behaviour.h"
#include "platform/Sequence.h"

namespace engine {
class Node;
}

// What the player answers on the update panel: it stands in for the store's own update screen,
// which takes over the app while an immediate update runs.
struct UpdatePrompt {
    engine::Node* panel = nullptr;
    std::weak_ptr<void> alive;  // the panel's
    engine::Node* versionText = nullptr;
    std::optional<bool> answer;  // true: update now
    // From the offer until the update was started or declined: the app waits meanwhile.
    bool busy = false;
    bool Showing() const;
};

// The update check at start-up, online runs only: asks the store whether a newer version exists
// and, when one does and the store allows an immediate update, offers it.
class CheckingVersion {
public:
    explicit CheckingVersion(std::shared_ptr<UpdatePrompt> prompt);

    engine::AppUpdateService* appUpdateManager = nullptr;
    bool requestOk = false;
    engine::AppUpdateInfo appUpdateInfoResult;
    engine::AppUpdateOptions appUpdateOptions;

    // Asks the store for the update information; what it throws reaches the caller.
    void RequestUpdateInfo();
    // Waits for the information asked for; `mono` runs the follow-up sequence (the loading screen).
    engine::Sequence CheckForUpdate(engine::Behaviour* mono);
    engine::Sequence StartImmediateUpdate();

private:
    // The answer may come after the sequence was stopped with the loading screen: it lands here,
    // never in the sequence.
    struct Request {
        bool finished = false, ok = false;
        engine::AppUpdateInfo info;
    };
    std::shared_ptr<Request> request_;
    std::shared_ptr<UpdatePrompt> prompt_;
};

// The update panel, hidden, for the loading screen.
std::shared_ptr<UpdatePrompt> BuildUpdatePrompt(engine::Node* parent);
