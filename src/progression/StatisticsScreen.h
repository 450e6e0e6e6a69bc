#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}
class Statistics;

// The statistics page; it refreshes its figures every time it is shown.
class StatisticsScreen : public engine::Behaviour {
public:
    engine::Node* page = nullptr;
    Statistics* statistics = nullptr;

    void OnEnable() override;
    void Open();
    void Close();
};

// Builds the always-present statistics object under parent (it owns the record and must see
// every trip to the background) with its page, hidden, as a child.
Statistics* BuildStatisticsScreen(engine::Node* parent, StatisticsScreen** screenOut = nullptr);
