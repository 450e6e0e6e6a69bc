// Sound costs nothing until an effect plays and again once the game is silent, and never makes
// the caller wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Log.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/SdlSoundPlayer.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

template <class F>
bool Eventually(F&& done, std::chrono::milliseconds limit = 5s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(SoundMixing, VoicesAddUpClipAndLeaveWhenDone) {
    auto loud = std::make_shared<const std::vector<std::int16_t>>(std::vector<std::int16_t>{30000, -30000, 100, 5});
    auto soft = std::make_shared<const std::vector<std::int16_t>>(std::vector<std::int16_t>{10000, -10000});
    std::vector<Voice> voices{{loud, 0}, {soft, 0}};
    std::int16_t out[3] = {};
    MixVoices(voices, out, 3);
    EXPECT_EQ(out[0], 32767) << "clipped, not wrapped";
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 100);
    ASSERT_EQ(voices.size(), 1u) << "the short voice has ended";
    std::int16_t rest[3] = {};
    MixVoices(voices, rest, 3);
    EXPECT_EQ(rest[0], 5);
    EXPECT_EQ(rest[1], 0);
    EXPECT_TRUE(voices.empty());
}

TEST(SoundPlayer, OpensOnFirstUseClosesWhenSilentAndOpensAgain) {
    // SDL's dummy driver stands for a sound card; it needs SDL started as the program has it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    {
        SdlSession sdl;
        SdlSoundPlayer player(SUDOKU_ASSETS "/sounds", 150ms);
        EXPECT_FALSE(player.CurrentStatus().open) << "nothing is opened before the first effect";
        EXPECT_FALSE(player.CurrentStatus().audioSystem);
        auto before = std::chrono::steady_clock::now();
        player.PlayOneShot({"click"});
        EXPECT_LT(std::chrono::steady_clock::now() - before, 50ms) << "the caller never waits for the device";
        ASSERT_TRUE(Eventually([&] { return player.CurrentStatus().played == 1; }));
        EXPECT_EQ(player.CurrentStatus().opened, 1);
        // Silent for longer than the idle time: the device closes and SDL's audio stops.
        ASSERT_TRUE(Eventually([&] { return !player.CurrentStatus().open; }));
        EXPECT_FALSE(player.CurrentStatus().audioSystem);
        player.PlayOneShot({"digit"});
        player.PlayOneShot({"no_such_sound"});
        ASSERT_TRUE(Eventually([&] { auto s = player.CurrentStatus(); return s.played == 2 && !s.busy; }));
        EXPECT_EQ(player.CurrentStatus().opened, 2);
        EXPECT_TRUE(log.ContainsError("no_such_sound"));
    }
    unsetenv("SDL_AUDIODRIVER");
}
