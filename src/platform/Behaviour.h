#pragma once

#include <cstdint>

#include "platform/Input.h"
#include "platform/Sequence.h"

namespace engine {

class Node;

// Base of every screen component. Hooks run in this order for an object that is created active:
// Awake (created), OnEnable (shown), Start (before its first frame), then Update and LateUpdate
// every frame. Hiding the object runs OnDisable and stops its sequences.
class Behaviour {
public:
    virtual ~Behaviour();

    Node* node() const { return node_; }
    bool IsStarted() const { return started_; }
    // Active and enabled: receives frames.
    bool IsActiveAndEnabled() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Most components have no per-frame work: these defaults note it, and the engine stops
    // calling them (an override must not call them).
    virtual void Update() { updates_ = false; }
    virtual void LateUpdate() { lateUpdates_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // true when the app goes to the background, false when it comes back.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Pointer presses that land on this object or one of its children (unless a nearer object
    // takes them). A handler that takes the press gets its drags and its release.
    virtual bool HandlesPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}

    // Timed sequences owned by this component: stopped when it is hidden or destroyed.
    TaskId StartSequence(Sequence s);
    void StopSequence(TaskId id);
    void StopAllSequences();
    // A delayed call owned by this component.
    TaskId Invoke(float delaySeconds, std::function<void()> f);

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool started_ = false;
    bool enabled_ = true;
    bool awake_ = false;
    bool updates_ = true;
    bool lateUpdates_ = true;
    // Creation order: frames call components in the order they were made.
    std::uint64_t order_ = 0;
};

}  // namespace engine
