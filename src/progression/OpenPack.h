#pragma once

namespace engine {
class Animator;
}

// The collection view's open and close animation flag.
class OpenPack {
public:
    static constexpr const char* kFlag = "isCollectionsOpen";
    static void OpensPack(engine::Animator& animator);
    static void ClosePack(engine::Animator& animator);
};
