#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Pictures.h"
#include "platform/StateRegistry.h"

namespace engine {
class Node;
}

// The player's avatar: a preset picture or a photo cut to a centred square, shown in every place
// that shows the avatar. Remembered on this device only.
class ChangeAvatar : public engine::Behaviour {
public:
    static inline ChangeAvatar* instance = nullptr;
    static constexpr int kPhotoSize = 4096;
    // The side of the picture kept of a photo: the avatar is drawn 108 canvas units wide, and
    // this keeps it sharp up to a window more than twice the canvas's size.
    static constexpr int kShownSize = 256;
    // The one picture a photo is shown as; each new photo replaces it.
    static constexpr const char* kPhotoPicture = "avatar-photo";

    // Images showing the avatar.
    std::vector<engine::Node*> _avatarsImage;
    // The preset pictures (sprite names); index k is preset k.
    std::vector<std::string> allAvatarsSprite;
    // One outline per preset, in order, then one for the photo slot.
    std::vector<engine::Node*> strokes;
    // The square made from the player's photo ("mem:..." sprite), empty when there is none.
    std::string MySprite;
    // The photo's square at the size it is shown (the photo as loaded is not kept).
    engine::PixelImage texture;
    // Dropped files count as a pick while this panel shows.
    engine::Node* _panel = nullptr;

    // "pickedAvatar": the preset, or -1 for the photo.
    static int pickedAvatar();
    static void SetpickedAvatar(int v);
    // "path": where the photo last picked lives.
    static std::string path();
    static void Setpath(const std::string& v);

    ~ChangeAvatar() override;
    void Awake() override;
    void Start() override;

    void SwapAvatar(int picked);
    void PickMyAvatar();
    void PickImage(int maxSize);
    // The picker's answer: a path, or nothing when cancelled.
    void OnPicked(const std::optional<std::string>& path, int maxSize);
    // The centred square of the photo as a picture; `done` gets its sprite, or "" when the file
    // cannot be loaded.
    void CreateImage(const std::string& path, int maxSize, std::function<void(const std::string& sprite)> done);
    void ChangingAvatar(const std::string& Avatar, bool Custom);

    struct Square {
        int x, y, side;
    };
    static Square CentredSquare(int width, int height);

private:
    void HideStrokes();
    // Frees the photo's picture.
    void DropPicture();
    void ShowStroke(std::size_t i);
    int dropListener_ = 0;
    engine::ScopedReset wiped_;
};
