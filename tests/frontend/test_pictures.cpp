#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "FrontendTest.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/desktop/StbImageLoader.h"
#include "platform/sdl/Offscreen.h"

using fronttest::TempDir;

namespace {

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutChunk(std::string& png, const std::string& type, const std::string& data) {
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    png += be32(std::uint32_t(data.size())) + type + data + be32(Crc32(type + data));
}

// A well-formed PNG of 74 bytes whose header claims width x height pixels of 8-bit RGBA: its one
// IDAT unpacks to a thousand zero bytes, far fewer than such a picture needs.
std::string ClaimingPng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    for (std::uint32_t v : {width, height}) ihdr += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    ihdr += std::string{8, 6, 0, 0, 0};
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", std::string("\x78\xda\x63\x60\x18\x05\xa3\x60\x14\x0c\x77\x00\x00\x03\xe8\x00\x01", 17));
    PutChunk(png, "IEND", "");
    return png;
}

// Runs body in a child and returns its exit status (-1 when it did not exit) and its peak memory.
// A watchdog ends the child as soon as it holds more than `limit`, so a picture unpacked to
// gigabytes fails the test instead of taking the machine's memory.
std::pair<int, long> InChild(std::size_t limit, const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
        std::thread([limit] {
            for (;;) {
                long size = 0, resident = 0;
                std::ifstream("/proc/self/statm") >> size >> resident;
                if (std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE)) > limit) _exit(99);
                usleep(1000);
            }
        }).detach();
        int code = 0;
        {
            engine::LogCapture quiet;
            code = body();
        }
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss * 1024};
}

}  // namespace

// Every picture the game decodes is checked by its header first: a few bytes that claim
// 60000 x 60000 pixels are refused like a broken file, before anything is unpacked.
TEST(Pictures, APictureClaimingTooManyPixelsIsRefusedLikeABrokenOneBeforeDecoding) {
    TempDir dir;
    const std::string huge = ClaimingPng(60000, 60000);
    ASSERT_EQ(huge.size(), 74u);
    std::ofstream(dir / "huge.png", std::ios::binary) << huge;
    std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
    // One of the game's own pictures decodes as ever beside them.
    std::filesystem::copy_file(SUDOKU_ASSETS "/pictures/avatars/avatar0.png", dir / "small.png");

    struct Decoder {
        const char* what;
        std::function<bool(const std::string& name)> decodes;
    } decoders[] = {
        {"an asset picture the renderer draws",
         [&](const std::string& name) {
             engine::Engine engine;
             engine::Node* n = engine.Root().CreateChild("Picture");
             n->SetRect(0, 0, 1080, 1920);
             n->AddImage().SetSprite(name);
             engine.Step(1 / 60.0f);
             engine::RendererAssets assets = fronttest::Assets();
             assets.picturesDir = dir.Path().string();
             engine::LogCapture log;
             engine::OffscreenTarget target(54, 96, assets);
             target.Draw(engine);
             bool refused = log.ContainsError("picture not found or unreadable: " + (dir / (name + ".png")));
             // Drawn: the picture's pixels are not the renderer's clear colour.
             return !refused && target.Read().DistinctColors() > 1;
         }},
        {"a photo", [&](const std::string& name) {
             std::string error;
             return engine::StbImageLoader::LoadNow(dir / (name + ".png"), 4096, error).has_value();
         }},
        {"a picture file read back", [&](const std::string& name) {
             return engine::LoadPicture(dir / (name + ".png")).has_value();
         }},
    };
    for (const auto& d : decoders) {
        SCOPED_TRACE(d.what);
        auto [status, peak] = InChild(std::size_t(1) << 30, [&] {
            return (d.decodes("small") ? 0 : 1) | (d.decodes("huge") ? 2 : 0) | (d.decodes("broken") ? 4 : 0);
        });
        EXPECT_EQ(status, 0) << "1: the small one was refused, 2: the huge one decoded, 4: the broken one "
                                "decoded, 99: the memory grew past 1 GiB";
        EXPECT_LT(peak, 1L << 30);
    }
    // The log line says why.
    std::string error;
    EXPECT_FALSE(engine::StbImageLoader::LoadNow(dir / "huge.png", 4096, error));
    EXPECT_EQ(error, "picture of 60000 x 60000 pixels is over the limit");
}
