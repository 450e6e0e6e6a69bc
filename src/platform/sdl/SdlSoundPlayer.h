#pragma once

#include <memory>
#include <string>

#include "platform/Sound.h"

namespace engine {

// Plays "<soundsDir>/<clip>.wav" through SDL_mixer, each on a free channel so effects overlap.
// Without an audio device it stays silent and says so once in the log.
class SdlSoundPlayer : public SoundPlayer {
public:
    explicit SdlSoundPlayer(std::string soundsDir);
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    void PlayOneShot(const AudioClip& clip) override;
    // The audio device is open.
    bool Audible() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
