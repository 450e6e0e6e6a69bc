// The avatar's photo as the renderer holds it: one texture at the size it is drawn, however many
// photos are picked.
#include <gtest/gtest.h>

#include "FrontendTest.h"
#include "online/ChangeAvatar.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/MainThread.h"
#include "platform/Pictures.h"
#include "platform/sdl/Offscreen.h"

namespace {

// Six photos of 1200 by 900 go through the real pick path, with a fake loader in place of the
// disk, and the growth in the renderer's picture memory is measured at the end.
TEST(AvatarTexture, PhotosPickedOneAfterAnotherKeepOneSmallTexture) {
    engine::KeyValueStore store;
    engine::KeyValueStore::SetCurrent(&store);
    engine::FakeImageLoader images;
    engine::ImageLoader::SetCurrent(&images);
    {
        engine::Engine engine;
        engine::Node* holder = engine.Root().CreateChild("Avatar");
        auto* avatar = holder->AddBehaviour<ChangeAvatar>();
        engine::Node* shown = engine.Root().CreateChild("Picture");
        shown->SetRect(100, 100, 108, 108);
        shown->AddImage();
        avatar->_avatarsImage.push_back(shown);
        engine::OffscreenTarget target(540, 960, fronttest::Assets());
        // The order matters: posted work is drained first, so that its result is in the scene that
        // is stepped and then drawn.
        auto frame = [&] {
            engine::MainThread::Drain();
            engine.Step(1 / 60.0f);
            target.Draw(engine);
        };
        frame();
        // The baseline is taken after a first drawing, so what the scene needs without a photo is
        // not counted.
        const std::size_t before = target.GetRenderer().PictureBytes();
        for (int pick = 0; pick < 6; ++pick) {
            engine::PixelImage photo;
            photo.width = 1200 + pick;
            photo.height = 900;
            // The shade tells the photos apart: 0, 40, 80 up to 200, which still fits in a byte.
            photo.rgba.assign(std::size_t(photo.width) * photo.height * 4, std::uint8_t(40 * pick));
            const std::string path = "/photos/" + std::to_string(pick) + ".png";
            images.Put(path, photo);
            avatar->OnPicked(path, ChangeAvatar::kPhotoSize);
            frame();
            frame();
            // The new photo is the one drawn.
            auto drawn = engine::Pictures::Find(shown->GetImage()->Sprite().substr(4));
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->rgba[0], std::uint8_t(40 * pick));
        }
        const std::size_t side = ChangeAvatar::kShownSize;
        EXPECT_EQ(avatar->texture.width, int(side));
        // Width times height times four RGBA bytes is one picture at the shown size; a second one
        // kept from an earlier pick would break the limit.
        EXPECT_LE(target.GetRenderer().PictureBytes() - before, side * side * 4);
    }
    // The engine and target are gone by now, and the current loader and store are locals of this
    // test, so the global pointers must not outlive them.
    engine::Pictures::Clear();
    engine::ImageLoader::SetCurrent(nullptr);
    engine::KeyValueStore::SetCurrent(nullptr);
}

}  // namespace
