#pragma once

#include <functional>
#include <memory>

#include "platform/Behaviour.h"
#include "platform/Sequence.h"

namespace engine {
class Node;
}
class CheckingVersion;
class LoadFirebase;
struct UpdatePrompt;

// The loading screen: decides once whether the run plays online, starts the update check, the
// hosted services and the language, and builds the home scene behind itself, which it shows
// once that is built and the services gave a first result, or did not in time.
class LoadManager : public engine::Behaviour {
public:
    static inline LoadManager* instance = nullptr;

    engine::Node* _loadingText = nullptr;
    engine::Node* _version = nullptr;
    engine::Node* _errorText = nullptr;
    std::shared_ptr<UpdatePrompt> updatePrompt;

    // The hosted services of this run (online runs only).
    static inline std::shared_ptr<LoadFirebase> analytic;
    // True once the hosted services gave a first result, were skipped or failed to start.
    static inline bool isFirebaseLoad = false;

    // Builds the home scene with its activation held back.
    std::function<engine::Node*()> homeLoader;
    // Runs once the home scene is shown (the start-up measurement).
    std::function<void()> onHomeShown;
    // How long the reachability check and the hosted services may keep the start waiting.
    float reachabilityTimeout = 2.0f;
    float servicesTimeout = 3.0f;

    // 0 before the home scene is built, 0.9 once everything but its activation is done, 1 once shown.
    float Progress() const { return progress_; }
    engine::Node* Home() const { return home_; }

    void CheckUpdate();
    engine::Sequence load();

    ~LoadManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Decide(bool reachable);
    void StartOnline();

    bool decided_ = false;
    float progress_ = 0;
    engine::Node* home_ = nullptr;
    std::unique_ptr<CheckingVersion> checkingVersion_;
};

// The loading screen over the engine's root, in the colours of the stored theme.
LoadManager* BuildLoadingScreen(engine::Node& root);
