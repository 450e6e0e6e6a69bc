#pragma once

#include "platform/Behaviour.h"
#include "platform/Node.h"

// Puts a rule of the player's progress (experience, statistics, tasks, achievements) on a node of
// the scene, which gives it the moments it keeps its record by: the scene's start, the trips to
// the background and the quit. The rule knows no scene, so a test runs it alone and calls them.
template <class Rule>
class Keeper : public engine::Behaviour {
public:
    Rule rule;

    void Start() override { rule.Start(); }
    void OnApplicationPause(bool paused) override {
        if constexpr (requires { rule.OnApplicationPause(paused); }) rule.OnApplicationPause(paused);
    }
    void OnApplicationQuit() override {
        if constexpr (requires { rule.OnApplicationQuit(); }) rule.OnApplicationQuit();
    }
};

// The rule, made at once on node; creation order is start order, as for any component.
template <class Rule>
Rule& Keep(engine::Node* node) {
    return node->AddBehaviour<Keeper<Rule>>()->rule;
}
