#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sound.h"

namespace engine {

// One effect being played: its samples in the device's format and how far it has got.
struct Voice {
    std::shared_ptr<const std::vector<std::int16_t>> samples;
    std::size_t position = 0;
};

// Adds every voice into `out` (count samples, interleaved channels) with clipping, moves each
// voice on, and drops those that have ended. `out` is silence on entry.
void MixVoices(std::vector<Voice>& voices, std::int16_t* out, std::size_t count);

// Plays "<soundsDir>/<clip>.wav" with SDL's own audio, effects overlapping. Nothing of the sound
// system runs until the first effect: a worker thread then starts SDL's audio, opens the device
// and loads the clip, so neither start-up nor a frame ever waits for them. Once nothing has
// played for `idleClose` the device is closed and SDL's audio stopped again (its device watcher
// wakes ten times a second), so a silent game costs nothing. Without an audio device it stays
// silent and says so once in the log.
class SdlSoundPlayer : public SoundPlayer {
public:
    explicit SdlSoundPlayer(std::string soundsDir, std::chrono::milliseconds idleClose = std::chrono::seconds(2));
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    // Never blocks: the effect is handed to the worker.
    void PlayOneShot(const AudioClip& clip) override;

    // What the worker has done so far (tests).
    struct Status {
        bool open = false;        // the device is open now
        bool audioSystem = false; // SDL's audio (and its device watcher) is running
        int opened = 0;           // times the device was opened
        int failed = 0;           // times it could not be opened
        int played = 0;           // effects started on the device
        bool busy = false;        // requests are waiting or being handled
    };
    Status CurrentStatus() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
