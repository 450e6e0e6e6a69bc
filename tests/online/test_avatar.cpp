// The avatar: presets and outlines, the photo slot with the picker, the centred square, a photo
// that went away, and image files refused before they are decoded.
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "OnlineTestSupport.h"
#include "online/TournamentsScreen.h"
#include "platform/desktop/StbImageLoader.h"

using namespace onlinetest;

namespace {

// Makes an RGBA buffer of four bytes a pixel. Only red is set; the resize leaves the other
// channels at 0. Red is one byte, so in a picture 300 wide column 256 holds 0 again.
engine::PixelImage Picture(int w, int h) {
    engine::PixelImage p;
    p.width = w;
    p.height = h;
    p.rgba.resize(std::size_t(w) * h * 4);
    // Each pixel's red channel is its column, so a crop shows where it started.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.rgba[(std::size_t(y) * w + x) * 4] = std::uint8_t(x);
    return p;
}

class Avatar : public Online {
protected:
    // Called a second time, it plays a restart on the same store, so whatever the start is to read
    // must be stored before the call. The avatar pointer is fetched again on each call; one kept
    // from an earlier start must not be used.
    void Open() {
        MarkFirstRunDone();
        Start();
        avatar = ChangeAvatar::instance;
        engine->RunFor(0.2);
    }
    // A preset gives its entry in AvatarPresets(), a photo a name that begins with
    // Pictures::kPrefix.
    std::string Shown() { return Find("TournamentsTab/Player/Avatar/Picture")->GetImage()->Sprite(); }
    // Which outlines show, as indexes (the photo slot is the last).
    std::vector<int> Outlines() {
        // Tests compare the whole list, so an old outline left on fails them just as a missing one
        // does.
        std::vector<int> on;
        for (std::size_t i = 0; i < avatar->strokes.size(); ++i)
            if (avatar->strokes[i]->ActiveSelf()) on.push_back(int(i));
        return on;
    }
    // Lets some frames pass after a picker answer, a drop or a restart, so that a photo's load can
    // finish before a test looks.
    void Settle() { engine->RunFor(0.1); }
    ChangeAvatar* avatar = nullptr;
    // There is one outline for each preset and then the photo's: eight presets take 0 to 7. With a
    // ninth preset this has to become 9.
    const int photoSlot = 8;
};

TEST_F(Avatar, AFreshInstallShowsTheFirstPreset) {
    Open();
    EXPECT_GE(AvatarPresets().size(), 8u);
    EXPECT_EQ(avatar->strokes.size(), AvatarPresets().size() + 1);
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    EXPECT_EQ(Outlines(), std::vector<int>{0});
    // The picture, the outline and the stored choice all change within the call; no frame runs
    // before the checks.
    avatar->SwapAvatar(5);
    EXPECT_EQ(Shown(), AvatarPresets()[5]);
    EXPECT_EQ(Outlines(), std::vector<int>{5});
    EXPECT_EQ(store->GetInt("pickedAvatar"), 5);
}

TEST_F(Avatar, TheHomeScreenAndTheProfileShowTheSamePicture) {
    store->SetInt("pickedAvatar", 3);
    Open();
    const char* places[] = {"MenuDialog/HomeTab/PlayerCard/Avatar/Picture", "ProfileScreen/Body/PlayerCard/Who/Avatar/Picture"};
    for (const char* place : places) {
        engine::Node* picture = Find(place);
        ASSERT_NE(picture, nullptr) << place;
        EXPECT_EQ(picture->GetImage()->Sprite(), AvatarPresets()[3]) << place;
    }
    EXPECT_EQ(Shown(), AvatarPresets()[3]);
    avatar->SwapAvatar(6);
    for (const char* place : places) EXPECT_EQ(Find(place)->GetImage()->Sprite(), AvatarPresets()[6]) << place;
}

TEST_F(Avatar, APhotoIsCutToItsCentredSquare) {
    // The side is the shorter edge and the offset is half of what the longer one has over: (3000 -
    // 2000) / 2 = 500 across, (1600 - 1000) / 2 = 300 down.
    EXPECT_EQ(ChangeAvatar::CentredSquare(3000, 2000).x, 500);
    EXPECT_EQ(ChangeAvatar::CentredSquare(3000, 2000).y, 0);
    EXPECT_EQ(ChangeAvatar::CentredSquare(3000, 2000).side, 2000);
    EXPECT_EQ(ChangeAvatar::CentredSquare(1000, 1600).x, 0);
    EXPECT_EQ(ChangeAvatar::CentredSquare(1000, 1600).y, 300);
    EXPECT_EQ(ChangeAvatar::CentredSquare(1000, 1600).side, 1000);

    images.Put("/photos/wide.png", Picture(30, 20));
    Open();
    // -1 chooses the photo slot. It opens the picker, and nothing is loaded until that answers.
    avatar->SwapAvatar(-1);
    ASSERT_EQ(picker.Open(), 1u);
    EXPECT_EQ(picker.mimeTypes.back(), "image/*");
    EXPECT_EQ(images.loads.size(), 0u);
    picker.Answer("/photos/wide.png");
    Settle();
    EXPECT_EQ(images.loads.back(), (std::pair<std::string, int>{"/photos/wide.png", 4096}));
    // rfind from position 0 can match only at the start, so this asks whether the name begins with
    // the prefix.
    ASSERT_EQ(Shown().rfind(engine::Pictures::kPrefix, 0), 0u);
    // The 4 drops the prefix and has to stay equal to its length.
    auto pic = engine::Pictures::Find(Shown().substr(4));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 20);
    EXPECT_EQ(pic->height, 20);
    EXPECT_EQ(pic->rgba[0], 5);  // starts at column (30 - 20) / 2
    EXPECT_EQ(Outlines(), std::vector<int>{photoSlot});
    // A restart needs both values: -1 says that a photo was chosen, the path says which.
    EXPECT_EQ(store->GetString("path"), "/photos/wide.png");
    EXPECT_EQ(store->GetInt("pickedAvatar"), -1);
    EXPECT_TRUE(log.Contains("Image path: /photos/wide.png"));
    // The next start makes the picture again from the file.
    Open();
    Settle();
    EXPECT_EQ(Shown().rfind(engine::Pictures::kPrefix, 0), 0u);
    EXPECT_EQ(Outlines(), std::vector<int>{photoSlot});
}

TEST_F(Avatar, ACancelledPickKeepsThePictureAndARestartFallsBack) {
    Open();
    avatar->SwapAvatar(-1);
    // nullopt is a cancelled pick. The slot was outlined and -1 stored when the picker opened, and
    // cancelling undoes neither. The next start finds -1 with no photo ever picked, and goes back
    // to preset 0.
    picker.Answer(std::nullopt);
    Settle();
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    EXPECT_EQ(Outlines(), std::vector<int>{photoSlot});
    EXPECT_EQ(store->GetInt("pickedAvatar"), -1);
    Open();
    Settle();
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    EXPECT_EQ(Outlines(), std::vector<int>{0});
    EXPECT_EQ(store->GetInt("pickedAvatar"), 0);
}

TEST_F(Avatar, APhotoThatWentAwayFallsBackToTheFirstPreset) {
    store->SetInt("pickedAvatar", -1);
    // No such image was put into the fake loader, so the load fails. The fallback also stores 0 in
    // place of -1.
    store->SetString("path", "/photos/removed.png");
    Open();
    Settle();
    EXPECT_TRUE(log.Contains("Couldn't load texture from /photos/removed.png"));
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    EXPECT_EQ(Outlines(), std::vector<int>{0});
    EXPECT_EQ(store->GetInt("pickedAvatar"), 0);
}

TEST_F(Avatar, APresetOutsideTheListIsTheFirstOne) {
    store->SetInt("pickedAvatar", 42);
    Open();
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    EXPECT_EQ(Outlines(), std::vector<int>{0});
    // The stored 42 is corrected too, not just the picture shown.
    EXPECT_EQ(store->GetInt("pickedAvatar"), 0);
}

TEST_F(Avatar, PickingAPhotoDirectlyLeavesTheChoiceAsItWas) {
    images.Put("/photos/tall.png", Picture(10, 16));
    store->SetInt("pickedAvatar", 3);
    Open();
    // Unlike SwapAvatar(-1), this does not store -1. The photo shows for this run, and the restart
    // below brings preset 3 back.
    avatar->PickMyAvatar();
    picker.Answer("/photos/tall.png");
    Settle();
    EXPECT_EQ(Shown().rfind(engine::Pictures::kPrefix, 0), 0u);
    EXPECT_EQ(store->GetInt("pickedAvatar"), 3);
    Open();
    EXPECT_EQ(Shown(), AvatarPresets()[3]);
}

TEST_F(Avatar, APictureDroppedOntoThePickerIsThePhoto) {
    images.Put("/photos/dropped.png", Picture(8, 8));
    Open();
    engine::FileDrops::Deliver("/photos/dropped.png");  // the picker is closed: ignored
    Settle();
    EXPECT_EQ(Shown(), AvatarPresets()[0]);
    menu->PauseGame();
    Navigation::Instance->OpenMenu(2);
    engine->RunFor(0.1);
    Press("TournamentsTab/Player/Avatar");
    ASSERT_TRUE(Find("AvatarPanel")->ActiveInHierarchy());
    engine::FileDrops::Deliver("/photos/dropped.png");
    Settle();
    EXPECT_EQ(Shown().rfind(engine::Pictures::kPrefix, 0), 0u);
    // The drop itself chose the photo slot; SwapAvatar was never called here.
    EXPECT_EQ(store->GetInt("pickedAvatar"), -1);
    EXPECT_EQ(Outlines(), std::vector<int>{photoSlot});
}

// ---- the desktop loader ----

class ImageFiles : public ::testing::Test {
protected:
    // The process id and the test's name keep runs and tests that go on side by side out of each
    // other's folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sudoku-images-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the line-end bytes of a PNG signature as they are. The temporary
        // stream closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

TEST_F(ImageFiles, APictureIsDecodedAndScaledDown) {
    engine::PixelImage p = Picture(300, 200);
    const std::string file = (dir / "ok.png").string();
    ASSERT_TRUE(stbi_write_png(file.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4));
    std::string error;
    // The longer edge is brought down to 100, a third, and the other follows: 200 / 3 = 66.7,
    // rounded to 67.
    auto image = engine::StbImageLoader::LoadNow(file, 100, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 100);
    EXPECT_EQ(image->height, 67);
    // A limit above the picture's size does not enlarge it.
    image = engine::StbImageLoader::LoadNow(file, 4096, error);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 300);
}

TEST_F(ImageFiles, CorruptHugeAndMissingFilesAreRefused) {
    std::string error;
    EXPECT_FALSE(engine::StbImageLoader::LoadNow(Write("junk.png", "\x89PNG but not really"), 4096, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::StbImageLoader::LoadNow((dir / "missing.png").string(), 4096, error));

    // A few bytes that claim a picture of 10000 x 10000: refused from the header, never unpacked.
    std::string bomb = "\x89PNG\r\n\x1a\n";
    // PNG numbers have their highest byte first: 10000 is 0x2710, written 00 00 27 10.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
    };
    // The length 5 is needed because the literal holds zero bytes; without it the string would end
    // at the first of them.
    std::string ihdr = "IHDR" + be32(10000) + be32(10000) + std::string("\x08\x06\x00\x00\x00", 5);
    // A chunk is its length, type, data and checksum. The length counts the data alone: 4 + 4 + 5
    // = 13.
    bomb += be32(13) + ihdr + be32(0);
    bomb += be32(0) + "IEND" + be32(0);
    EXPECT_FALSE(engine::StbImageLoader::LoadNow(Write("bomb.png", bomb), 4096, error));
    // The message shows that the size was the reason, since a file without pixel data would fail
    // to decode anyway.
    EXPECT_NE(error.find("over the limit"), std::string::npos) << error;

    // A file over the byte limit is not even read.
    const auto big = dir / "big.png";
    std::ofstream(big).close();
    // One byte past the limit is the smallest size to be refused. resize_file needs an existing
    // file, hence the empty one made first.
    std::filesystem::resize_file(big, engine::ImageLoader::kMaxBytes + 1);
    EXPECT_FALSE(engine::StbImageLoader::LoadNow(big.string(), 4096, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
