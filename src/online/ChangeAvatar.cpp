/*
 * Keeps the player's avatar, a preset or a photo, and puts it on the images in _avatarsImage. The
 * choice lives in the key-value store as an index, -1 standing for the photo, with the photo's
 * file path beside it; Start reads both back. A picked or dropped file goes through OnPicked to
 * CreateImage, whose loader callback crops it, stores the picture and passes its sprite name on.
 * Presets and photos meet in ChangingAvatar, where an empty sprite name leads to preset 0.
 */
#include "online/ChangeAvatar.h"

#include <algorithm>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Widgets.h"

using engine::Log;

int ChangeAvatar::pickedAvatar() { return engine::KeyValueStore::Current().GetInt("pickedAvatar", 0); }
void ChangeAvatar::SetpickedAvatar(int v) { engine::KeyValueStore::Current().SetInt("pickedAvatar", v); }
std::string ChangeAvatar::path() { return engine::KeyValueStore::Current().GetString("path", ""); }
void ChangeAvatar::Setpath(const std::string& v) { engine::KeyValueStore::Current().SetString("path", v); }

ChangeAvatar::~ChangeAvatar() {
    // The listener captures this, so it must be removed before the object goes.
    if (dropListener_) engine::FileDrops::Remove(dropListener_);
    DropPicture();
    if (instance == this) instance = nullptr;
}

void ChangeAvatar::Awake() {
    instance = this;
    // A wiped store holds no choice: back to the first preset, the photo forgotten.
    wiped_ = engine::ScopedReset("Avatar", [this] {
        // The picture is dropped while MySprite still names it. Start then reads the store again,
        // where a missing choice counts as 0.
        DropPicture();
        MySprite.clear();
        texture = {};
        Start();
    });
    dropListener_ = engine::FileDrops::Listen([this](const std::string& dropped) {
        // A drop counts only while the avatar panel is visible; at other times it is left alone.
        if (!_panel || !_panel->ActiveInHierarchy()) return;
        // A picture dropped onto the avatar panel is the photo slot's pick.
        SetpickedAvatar(-1);
        OnPicked(dropped, kPhotoSize);
    });
}

void ChangeAvatar::DropPicture() {
    // MySprite is the prefix followed by the picture's name, and Remove takes the name alone, as
    // Put did.
    if (!MySprite.empty()) engine::Pictures::Remove(MySprite.substr(std::string(engine::Pictures::kPrefix).size()));
}

ChangeAvatar::Square ChangeAvatar::CentredSquare(int width, int height) {
    // The shorter side sets the square and the rest is split evenly: 1200 by 800 gives a side of
    // 800 at x 200, y 0.
    const int s = std::min(width, height);
    return {(width - s) / 2, (height - s) / 2, s};
}

void ChangeAvatar::HideStrokes() {
    for (engine::Node* s : strokes)
        if (s) s->SetActive(false);
}

void ChangeAvatar::ShowStroke(std::size_t i) {
    if (i < strokes.size() && strokes[i]) strokes[i]->SetActive(true);
}

void ChangeAvatar::Start() {
    HideStrokes();
    const int picked = pickedAvatar();
    if (picked == -1) {
        // The last stroke marks the photo slot; those before it follow the order of the presets.
        ShowStroke(strokes.empty() ? 0 : strokes.size() - 1);
        CreateImage(path(), kPhotoSize, [this](const std::string& sprite) {
            MySprite = sprite;
            ChangingAvatar(MySprite, false);
        });
        return;
    }
    if (picked < 0 || picked >= int(allAvatarsSprite.size())) {
        Log::Error("pickedAvatar " + std::to_string(picked) + " is no preset; preset 0 instead");
        // Goes through SwapAvatar so that the stored index is corrected as well and the next start
        // finds a valid one.
        SwapAvatar(0);
        return;
    }
    ShowStroke(std::size_t(picked));
    ChangingAvatar(allAvatarsSprite[std::size_t(picked)], false);
}

void ChangeAvatar::SwapAvatar(int picked) {
    // Any index that is neither -1 nor a preset becomes 0 before it is stored.
    if (picked != -1 && (picked < 0 || picked >= int(allAvatarsSprite.size()))) picked = 0;
    SetpickedAvatar(picked);
    HideStrokes();
    if (picked == -1) {
        ShowStroke(strokes.empty() ? 0 : strokes.size() - 1);
        PickImage(kPhotoSize);
        return;
    }
    ShowStroke(std::size_t(picked));
    if (!allAvatarsSprite.empty()) ChangingAvatar(allAvatarsSprite[std::size_t(picked)], false);
}

void ChangeAvatar::PickMyAvatar() { PickImage(kPhotoSize); }

void ChangeAvatar::PickImage(int maxSize) {
    // The picker may answer after this node is gone, so the callback checks the node's lifetime
    // before it touches this. Without a node the pointer is empty, counts as expired, and the
    // answer is dropped.
    auto alive = node() ? node()->Lifetime() : std::weak_ptr<void>{};
    engine::PhotoPicker::Current().PickImage("image/*", "", [this, alive, maxSize](std::optional<std::string> picked) {
        if (alive.expired()) return;
        OnPicked(picked, maxSize);
    });
}

void ChangeAvatar::OnPicked(const std::optional<std::string>& picked, int maxSize) {
    Log::Info("Image path: " + picked.value_or(""));
    // No file means that nothing was picked, and the avatar shown stays.
    if (!picked) return;
    const std::string chosen = *picked;
    CreateImage(chosen, maxSize, [this, chosen](const std::string& sprite) {
        // A failed load arrives as an empty name. ChangingAvatar then falls back to preset 0
        // through SwapAvatar, which also moves the stroke and the stored index.
        MySprite = sprite;
        HideStrokes();
        ShowStroke(strokes.empty() ? 0 : strokes.size() - 1);
        Setpath(chosen);
        ChangingAvatar("", true);
    });
}

void ChangeAvatar::CreateImage(const std::string& file, int maxSize, std::function<void(const std::string&)> done) {
    auto alive = node() ? node()->Lifetime() : std::weak_ptr<void>{};
    if (file.empty()) {
        Log::Info("Couldn't load texture from " + file);
        // done is called on failure too, with an empty name, so callers have one place for both
        // results. For an empty path it runs before CreateImage returns.
        done("");
        return;
    }
    engine::ImageLoader::Current().Load(
        file, maxSize, [this, alive, file, done = std::move(done)](std::optional<engine::PixelImage> image, std::string error) {
            if (alive.expired()) return;
            if (!image || image->Empty()) {
                Log::Info("Couldn't load texture from " + file + (error.empty() ? "" : " (" + error + ")"));
                done("");
                return;
            }
            const Square sq = CentredSquare(image->width, image->height);
            texture = image->Crop(sq.x, sq.y, sq.side, sq.side).Fitted(kShownSize);
            // Only the fitted crop in texture is needed from here on, so the loaded picture is let
            // go before the callback runs.
            image.reset();
            // One name for every photo: the picture's new serial makes a renderer replace its copy,
            // where a new name would leave the last photo's copy behind for good.
            engine::Pictures::Put(kPhotoPicture, texture);
            done(std::string(engine::Pictures::kPrefix) + kPhotoPicture);
        });
}

void ChangeAvatar::ChangingAvatar(const std::string& Avatar, bool Custom) {
    // For a photo the Avatar argument is ignored and MySprite is used, so MySprite must be set
    // before the call.
    const std::string picture = Custom ? MySprite : Avatar;
    if (picture.empty()) {
        SwapAvatar(0);
        return;
    }
    for (engine::Node* n : _avatarsImage) {
        if (!n || !n->GetImage()) continue;
        n->GetImage()->SetSprite(picture);
        // A new photo keeps the picture's name: its pixels changed, not the sprite.
        engine::MarkLookChanged(n);
    }
}
