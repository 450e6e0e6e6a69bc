#pragma once

#include <string>
#include <vector>

namespace engine {

// A sound effect by resource name (assets/sounds/<name>.wav). An empty name is a missing clip.
struct AudioClip {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

// Plays one-shot sound effects that overlap rather than replace each other.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void PlayOneShot(const AudioClip& clip) = 0;

    static SoundPlayer& Current();
    static void SetCurrent(SoundPlayer* p);
};

// Plays nothing and remembers what it was asked to play (tests, off-screen runs).
class SilentSoundPlayer : public SoundPlayer {
public:
    void PlayOneShot(const AudioClip& clip) override { played.push_back(clip.name); }
    std::vector<std::string> played;
};

}  // namespace engine
