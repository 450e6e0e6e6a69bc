#pragma once

#include "app/LaunchOptions.h"

namespace engine {
class Node;
}

// Builds every screen object of the home scene under the engine's root and returns its top node.
// With `active` false it is built hidden, its components created but not started, for the
// loading screen to show when it is ready.
engine::Node* BuildHomeScene(engine::Node& root, const LaunchOptions& options, bool active = true);
