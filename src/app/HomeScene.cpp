#include "app/HomeScene.h"

#include "platform/Node.h"

void BuildHomeScene(engine::Node& root, const LaunchOptions&) {
    // The screens are added here as they are built.
    root.CreateChild("HomeScene");
}
