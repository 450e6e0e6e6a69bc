#include "platform/sdl/SdlSoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/Log.h"

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

constexpr int kChannels = 16;

// ALSA writes its own lines to stderr while SDL probes for a device; on a machine without sound
// they are noise, and the one line that matters is logged below.
class QuietStderr {
public:
    QuietStderr() {
#ifdef __unix__
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#ifdef __unix__
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

struct SdlSoundPlayer::Impl {
    std::string dir;
    bool open = false;
    bool subsystem = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // null: missing, reported once
};

SdlSoundPlayer::SdlSoundPlayer(std::string soundsDir) : impl_(std::make_unique<Impl>()) {
    impl_->dir = std::move(soundsDir);
    std::string failure;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else {
            impl_->subsystem = true;
            // A short buffer keeps a tap and its click together.
            if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 512) != 0) failure = Mix_GetError();
        }
    }
    if (!failure.empty()) {
        Log::Info("no audio device, sound effects are silent: " + failure);
        return;
    }
    Mix_AllocateChannels(kChannels);
    impl_->open = true;
}

SdlSoundPlayer::~SdlSoundPlayer() {
    if (impl_->open) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : impl_->chunks)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    // Stopping SDL's audio can wait a tenth of a second for its device watcher, so it happens
    // here at the end rather than at start-up when no device opened.
    if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundPlayer::Audible() const { return impl_->open; }

void SdlSoundPlayer::PlayOneShot(const AudioClip& clip) {
    if (!clip) return;
    auto it = impl_->chunks.find(clip.name);
    if (it == impl_->chunks.end()) {
        std::string path = impl_->dir + "/" + clip.name + ".wav";
        Mix_Chunk* chunk = nullptr;
        if (impl_->open) {
            chunk = Mix_LoadWAV(path.c_str());
            if (!chunk) Log::Error("sound not found or unreadable: " + path + " (" + Mix_GetError() + ")");
        } else if (std::error_code ec; !std::filesystem::is_regular_file(path, ec)) {
            // Silent, but a wrong clip name still shows in the log.
            Log::Error("sound not found: " + path);
        }
        it = impl_->chunks.emplace(clip.name, chunk).first;
    }
    // With every channel busy the effect is dropped rather than cutting another one off.
    if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

}  // namespace engine
