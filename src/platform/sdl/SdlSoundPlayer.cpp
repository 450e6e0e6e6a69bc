/*
 * Plays short sound effects by mixing them in software on one SDL audio device. PlayOneShot only
 * queues a clip name and wakes a worker thread, which it creates on first use; the worker opens
 * the device, loads and converts the clip and adds a voice, and SDL's audio thread mixes the
 * voices through Callback. Requests and status are guarded by the mutex, voices by SDL's device
 * lock, and the device and clip cache belong to the worker alone. After a quiet spell the worker
 * closes the device, and the next effect opens it again.
 */
#include "platform/sdl/SdlSoundPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/Log.h"

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// More overlapping effects than this and the newest is dropped rather than cutting one off.
constexpr std::size_t kMaxVoices = 16;
// A short buffer keeps a tap and its click together.
constexpr Uint16 kBufferFrames = 512;
// After a failed open, a later effect tries again only after this long.
constexpr auto kRetryAfterFailure = std::chrono::seconds(30);

// ALSA writes its own lines to stderr while SDL probes for a device; on a machine without sound
// they are noise, and the one line that matters is logged below.
class QuietStderr {
public:
    // Points the process's stderr at /dev/null until the destructor runs, so other threads' output
    // there is lost meanwhile too. The flush lets text already buffered reach the real stderr
    // first. If the descriptor cannot be duplicated, stderr is left alone, as there would be no
    // way back.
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
        // Flushed before the switch back, so that lines buffered while quiet go to /dev/null as
        // well.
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

void MixVoices(std::vector<Voice>& voices, std::int16_t* out, std::size_t count) {
    for (auto& v : voices) {
        const auto& s = *v.samples;
        // The inner min keeps the unsigned subtraction from wrapping if a position is past the
        // end. With 700 samples, position 512 and count 512, n is 188; the voice then stands at
        // 700 and is erased below.
        std::size_t n = std::min(count, s.size() - std::min(v.position, s.size()));
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(int{out[i]} + int{s[v.position + i]}, -32768, 32767));
        v.position += n;
    }
    std::erase_if(voices, [](const Voice& v) { return v.position >= v.samples->size(); });
}

// State shared by the public class, the worker and SDL's audio thread; each group of fields below
// has its own rule for who may touch it.
struct SdlSoundPlayer::Impl {
    using Clock = std::chrono::steady_clock;
    using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

    std::string dir;
    std::chrono::milliseconds idleClose;

    // Shared with the main thread.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> requests;
    bool stopping = false;
    // True while the worker handles a batch it has taken off the queue, so that CurrentStatus
    // still reports busy when the queue itself is empty.
    bool handling = false;
    Status status;
    // An SDL thread: SDL keeps per-thread state (its error text) that only its own threads free.
    SDL_Thread* worker = nullptr;

    // The worker's own.
    SDL_AudioDeviceID device = 0;
    // The format the device really opened with. Load converts clips to it, so cached clips are
    // valid only for this format.
    SDL_AudioSpec got{};
    bool subsystem = false;
    // Failed loads are remembered as null too, which keeps a missing file from being read and
    // logged for each effect.
    std::unordered_map<std::string, Samples> clips;  // null: missing, reported once
    Clock::time_point lastFailure{};
    bool everFailed = false;

    // Shared with SDL's audio thread, under SDL_LockAudioDevice.
    std::vector<Voice> voices;

    // Runs on SDL's audio thread with the device lock held by SDL, so the voices need no further
    // locking. SDL does not clear the buffer, and MixVoices adds to what is there, hence the fill.
    // `len` is in bytes and a sample takes two.
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        std::fill(stream, stream + len, Uint8{0});
        MixVoices(self->voices, reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2);
    }

    // Returns true when a device is open, opening one if needed. After a failure at second 100,
    // calls before second 130 return false at once, without probing again.
    bool Open() {
        if (device) return true;
        if (everFailed && Clock::now() - lastFailure < kRetryAfterFailure) return false;
        std::string failure;
        {
            // Its scope ends before the failure is logged below, so stderr is back by then.
            QuietStderr quiet;
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                failure = SDL_GetError();
            } else {
                subsystem = true;
                SDL_AudioSpec want{};
                want.freq = 22050;  // the clips' own rate
                want.format = AUDIO_S16SYS;
                want.channels = 1;
                want.samples = kBufferFrames;
                want.callback = &Impl::Callback;
                want.userdata = this;
                // Rate, channel count and buffer size may differ from the request, but not the
                // sample format: the mixer works on 16-bit samples, so SDL has to convert if the
                // hardware wants something else.
                device = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                                 SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
                if (!device) failure = SDL_GetError();
            }
        }
        if (!device) {
            if (!everFailed) Log::Info("no audio device, sound effects are silent: " + failure);
            everFailed = true;
            lastFailure = Clock::now();
            // Undoes a half-finished start, where the subsystem came up but no device opened. It
            // must run before the lock below, because Close takes the same non-recursive mutex.
            Close();
            std::lock_guard lock(mutex);
            ++status.failed;
            return false;
        }
        std::lock_guard lock(mutex);
        // Clips converted for another device format are of no use now.
        if (status.opened > 0) clips.clear();
        ++status.opened;
        status.open = true;
        return true;
    }

    // Closing waits for SDL's audio thread, and stopping the subsystem for its device watcher
    // (up to a tenth of a second): both only ever happen here, on the worker, outside the lock
    // that PlayOneShot takes.
    void Close() {
        if (device) {
            SDL_CloseAudioDevice(device);
            device = 0;
            // No device lock is needed here: once SDL_CloseAudioDevice has returned, the callback
            // no longer runs.
            voices.clear();
        }
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
        }
        std::lock_guard lock(mutex);
        status.open = false;
    }

    // Returns the clip in the device's format, or null if it cannot be read or converted. Needs an
    // open device, since `got` describes the target.
    Samples Load(const std::string& name) {
        auto it = clips.find(name);
        if (it != clips.end()) return it->second;
        std::string path = dir + "/" + name + ".wav";
        SDL_AudioSpec wav{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        Samples samples;
        if (!SDL_LoadWAV(path.c_str(), &wav, &buffer, &length)) {
            Log::Error("sound not found or unreadable: " + path + " (" + SDL_GetError() + ")");
        } else {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, got.format, got.channels, got.freq) < 0) {
                Log::Error("sound cannot be converted: " + path + " (" + SDL_GetError() + ")");
            } else {
                // SDL converts in place, so the buffer must have room for the largest intermediate
                // size, len_mult times the source. A 1000-byte clip with a len_mult of 4 gets 4000
                // bytes, of which len_cvt are valid afterwards.
                std::vector<Uint8> data(static_cast<std::size_t>(length) * std::max(1, cvt.len_mult));
                std::copy(buffer, buffer + length, data.begin());
                cvt.buf = data.data();
                cvt.len = static_cast<int>(length);
                if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
                    Log::Error("sound cannot be converted: " + path + " (" + SDL_GetError() + ")");
                } else {
                    // Without a conversion len_cvt is not the size to use; the data is still the
                    // file's own. Halving drops an odd last byte, and the copy below uses the
                    // rounded size.
                    std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
                    auto v = std::make_shared<std::vector<std::int16_t>>(bytes / 2);
                    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(v->size() * 2),
                              reinterpret_cast<Uint8*>(v->data()));
                    samples = std::move(v);
                }
            }
            SDL_FreeWAV(buffer);
        }
        clips.emplace(name, samples);
        return samples;
    }

    void Play(const std::string& name) {
        if (!Open()) {
            // Silent, but a wrong clip name still shows in the log.
            if (std::error_code ec; !clips.count(name) && !std::filesystem::is_regular_file(dir + "/" + name + ".wav", ec)) {
                Log::Error("sound not found: " + dir + "/" + name + ".wav");
                // The null entry marks the name as reported, so the same message is not logged for
                // the next request.
                clips.emplace(name, nullptr);
            }
            return;
        }
        Samples samples = Load(name);
        if (!samples || samples->empty()) return;
        // The audio thread reads and erases voices, so both the count and the push happen under
        // the device lock. Loading is done before it, because holding this lock stalls the
        // callback.
        SDL_LockAudioDevice(device);
        bool room = voices.size() < kMaxVoices;
        if (room) voices.push_back({samples, 0});
        SDL_UnlockAudioDevice(device);
        if (!room) return;
        // SDL opens devices paused, so this starts playback; on a device already running it
        // changes nothing.
        SDL_PauseAudioDevice(device, 0);
        std::lock_guard lock(mutex);
        ++status.played;
    }

    bool Playing() {
        if (!device) return false;
        SDL_LockAudioDevice(device);
        bool any = !voices.empty();
        SDL_UnlockAudioDevice(device);
        return any;
    }

    // The worker's loop: wait for requests, play them as a batch, then close the device if it has
    // been quiet long enough. The mutex is held except while a batch is handled.
    void Run() {
        Clock::time_point quietSince = Clock::now();
        std::unique_lock lock(mutex);
        for (;;) {
            if (requests.empty() && !stopping) {
                if (!device) {
                    // Nothing open: sleep until the next effect, however long that is.
                    wake.wait(lock, [&] { return stopping || !requests.empty(); });
                } else {
                    // With a device open the worker must wake without a request, to notice that
                    // the voices have ended. For an idleClose of 2 seconds it looks every 250 ms,
                    // so the device closes up to about a quarter of a second late.
                    wake.wait_for(lock, std::min(idleClose, std::chrono::milliseconds(250)),
                                  [&] { return stopping || !requests.empty(); });
                }
            }
            // Requests still queued are dropped at shutdown, and effects still sounding are cut
            // off by the Close below.
            if (stopping) break;
            std::deque<std::string> batch;
            batch.swap(requests);
            // Set under the same lock that emptied the queue, so there is no moment when taken
            // requests look finished.
            handling = true;
            lock.unlock();
            for (auto& name : batch) Play(name);
            // A batch counts as activity even if nothing in it could be played, which restarts the
            // idle time.
            if (Playing() || !batch.empty()) quietSince = Clock::now();
            if (device && Clock::now() - quietSince >= idleClose) Close();
            lock.lock();
            handling = false;
        }
        // Close locks the mutex itself and would deadlock if it were still held.
        lock.unlock();
        Close();
    }
};

SdlSoundPlayer::SdlSoundPlayer(std::string soundsDir, std::chrono::milliseconds idleClose)
    : impl_(std::make_unique<Impl>()) {
    impl_->dir = std::move(soundsDir);
    impl_->idleClose = idleClose;
}

SdlSoundPlayer::~SdlSoundPlayer() {
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    // The worker uses a plain pointer to impl_, so it has to end before impl_ is freed. If no
    // effect was requested there is no thread to wait for.
    if (impl_->worker) SDL_WaitThread(impl_->worker, nullptr);
}

void SdlSoundPlayer::PlayOneShot(const AudioClip& clip) {
    if (!clip) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->requests.push_back(clip.name);
        // Checked under the mutex, so two callers cannot both start a worker. The new thread
        // blocks on that mutex until this scope ends. If creation fails the pointer stays null,
        // and the next effect tries again with the request still queued.
        if (!impl_->worker)
            impl_->worker = SDL_CreateThread(
                [](void* impl) {
                    static_cast<Impl*>(impl)->Run();
                    return 0;
                },
                "sound", impl_.get());
    }
    impl_->wake.notify_one();
}

SdlSoundPlayer::Status SdlSoundPlayer::CurrentStatus() const {
    std::lock_guard lock(impl_->mutex);
    Status s = impl_->status;
    // Asked of SDL rather than tracked here, so it is also true if something else in the process
    // has started SDL's audio.
    s.audioSystem = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    s.busy = impl_->handling || !impl_->requests.empty();
    return s;
}

}  // namespace engine
