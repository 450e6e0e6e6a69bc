#pragma once

#include "app/LaunchOptions.h"

namespace engine {
class Node;
}

// Builds every screen object of the home scene under the engine's root.
void BuildHomeScene(engine::Node& root, const LaunchOptions& options);
