/*
 * Writes analytics records as JSON lines to a local file and posts the undelivered part of that
 * file to a server. The logging calls build a line and pass it to Queue; one worker thread,
 * running State::Run, appends the queued lines, reads batches back from the file and keeps the
 * delivered byte count in a second file. Requests start on the main thread, and their answers
 * return through State, whose mutex guards what the threads share. No record is queued for writing
 * until SetCollectionEnabled has been called, and at most one batch is in flight.
 */
#include "platform/desktop/FileAnalytics.h"

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A delivered file this large is started afresh rather than kept growing.
constexpr std::uintmax_t kRestartAfter = 1 << 20;

std::string UtcNow() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace

// Shared by the FileAnalytics object, the worker and the request callbacks. Callbacks hold a
// shared_ptr, so an answer that comes after the object is gone still has a valid State to write
// to.
struct FileAnalytics::State {
    Options options;
    std::string sentPath;  // how many bytes of the file were delivered, as decimal text

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable flushed;
    std::deque<std::string> queue;
    // Until collection is switched on or off, lines wait here: the start-up may report the app's
    // activation a moment before it switches collection on.
    std::deque<std::string> early;
    // Empty until the first SetCollectionEnabled call, which tells "not decided yet" apart from
    // "off".
    std::optional<bool> collectingSet;
    bool collecting = false;
    bool stopping = false;
    // True while the worker appends with the mutex released. The queue is already empty then, so
    // Flush needs this flag to know that lines are still on their way to the file.
    bool writing = false;
    // Sending, guarded by mutex.
    std::size_t delivered = 0;
    bool inFlight = false;
    // Size of the batch being sent; delivered moves forward by this much if the server accepts it.
    std::size_t inFlightBytes = 0;
    std::optional<bool> answer;  // the last batch's result, set on the main thread
    Clock::time_point nextSend = Clock::now();
    std::thread worker;

    // A missing or unreadable file counts as 0 bytes, which means nothing to send.
    std::uintmax_t FileSize() const {
        std::error_code ec;
        auto size = fs::file_size(options.path, ec);
        return ec ? 0 : size;
    }

    void LoadDelivered() {
        std::ifstream in(sentPath);
        unsigned long long n = 0;
        if (in >> n) delivered = static_cast<std::size_t>(n);
        // A file shortened behind the game's back is sent from its start.
        if (delivered > FileSize()) delivered = 0;
    }

    void StoreDelivered() {
        std::ofstream out(sentPath, std::ios::trunc);
        out << delivered << '\n';
        if (!out) Log::Error("Analytics: cannot write " + sentPath);
    }

    // Called without the mutex, so callers can go on queueing during the write. Only the worker
    // writes this file, so lines keep their queue order.
    void Append(const std::deque<std::string>& lines) {
        std::ofstream out(options.path, std::ios::app | std::ios::binary);
        for (const auto& l : lines) out << l << '\n';
        out.flush();
        if (!out) Log::Error("Analytics: cannot write events to " + options.path);
    }

    // The next batch: whole lines from the first undelivered byte, at most batchBytes unless a
    // single line is longer.
    std::string ReadBatch() {
        // With 300 bytes in the file and 120 delivered, reading starts at byte 120. A batch ends
        // just after its last newline, so a line cut off by the size limit waits for the next
        // batch.
        std::ifstream in(options.path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(delivered));
        std::string batch(options.batchBytes, '\0');
        in.read(batch.data(), static_cast<std::streamsize>(batch.size()));
        batch.resize(static_cast<std::size_t>(in.gcount()));
        auto end = batch.rfind('\n');
        if (end != std::string::npos) {
            batch.resize(end + 1);
        } else if (!batch.empty()) {
            // No newline in the whole batch means the line is longer than batchBytes, so the rest
            // of it is added. With a limit of 65536, a line of 70000 bytes plus its newline gives
            // a batch of 70001; without this step such a line would block everything behind it.
            std::string rest;
            std::getline(in, rest);
            batch += rest + '\n';
        }
        return batch;
    }

    // Worker thread, with the lock held: after a batch came back, counts it or schedules a retry.
    void TakeAnswer() {
        if (!answer) return;
        // The count is stored before any further batch is read, so a later run resumes after the
        // accepted bytes.
        if (*answer) {
            delivered += inFlightBytes;
            StoreDelivered();
            nextSend = Clock::now() + options.sendEvery;
            // Restarting needs every byte delivered, or unsent lines would be lost. The worker is
            // the only writer and is busy here, so no line can slip in before the truncation. If
            // the process ends between truncating and storing 0, LoadDelivered finds a count
            // beyond the file's size and resets it.
            if (delivered == FileSize() && delivered > kRestartAfter) {
                std::ofstream(options.path, std::ios::trunc);
                delivered = 0;
                StoreDelivered();
            }
        } else {
            // The delivered count stays put, so the same bytes are read again; with the default 10
            // seconds the retry comes after 30.
            nextSend = Clock::now() + 3 * options.sendEvery;
        }
        answer.reset();
        inFlight = false;
        inFlightBytes = 0;
    }

    static void Send(const std::shared_ptr<State>& self, std::string batch) {
        // The request starts on the main thread, where the game's HTTP client lives.
        MainThread::Post([self, batch = std::move(batch)]() mutable {
            HttpClient& client = self->options.client ? *self->options.client : HttpClient::Current();
            client.Post(self->options.url, {{"Content-Type", "application/x-ndjson"}}, batch, [self](HttpResponse r) {
                if (!r.Ok())
                    Log::Error("Analytics: sending to " + self->options.url + " failed: " +
                               (r.answered ? "status " + std::to_string(r.status) : r.error));
                std::lock_guard lock(self->mutex);
                // The callback only leaves the result and wakes the worker; the counting and file
                // work happen in TakeAnswer.
                self->answer = r.Ok();
                self->wake.notify_all();
            });
        });
    }

    // The worker's loop. Each round takes in an answer, then writes queued lines, and only with an
    // empty queue considers stopping or sending. The mutex is held except while appending and
    // waiting.
    static void Run(const std::shared_ptr<State>& self) {
        State& s = *self;
        std::unique_lock lock(s.mutex);
        s.LoadDelivered();
        for (;;) {
            s.TakeAnswer();
            if (!s.queue.empty()) {
                auto lines = std::move(s.queue);
                s.queue.clear();
                s.writing = true;
                lock.unlock();
                s.Append(lines);
                lock.lock();
                s.writing = false;
                s.flushed.notify_all();
                // Start over, since lines or an answer may have arrived while the mutex was
                // released.
                continue;
            }
            // Checked after the queue is found empty, so lines queued before the destructor ran
            // are written first.
            if (s.stopping) return;
            bool pending = !s.options.url.empty() && s.collecting && s.delivered < s.FileSize();
            if (pending && !s.inFlight && Clock::now() >= s.nextSend) {
                std::string batch = s.ReadBatch();
                if (!batch.empty()) {
                    // Set before the batch is handed over, so the following rounds do not send the
                    // same bytes twice.
                    s.inFlight = true;
                    s.inFlightBytes = batch.size();
                    Send(self, std::move(batch));
                }
                continue;
            }
            // A timed wait is needed only when a batch is merely waiting for its time. Otherwise a
            // new line, an answer, a collection change or the destructor wakes the worker.
            if (pending && !s.inFlight) s.wake.wait_until(lock, s.nextSend);
            else s.wake.wait(lock);
        }
    }
};

FileAnalytics::FileAnalytics(Options options) : state_(std::make_shared<State>()) {
    if (!options.now) options.now = UtcNow;
    state_->sentPath = options.path + ".sent";
    state_->options = std::move(options);
    state_->worker = std::thread([state = state_] { State::Run(state); });
}

FileAnalytics::~FileAnalytics() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    // The worker may be in an untimed wait, so join() would hang without this wake-up.
    state_->wake.notify_all();
    state_->worker.join();
}

void FileAnalytics::Queue(std::string line) {
    constexpr std::size_t kMostEarlyLines = 100;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->collectingSet) {
            // Once 100 lines are held, newer ones are dropped and the oldest are kept.
            if (state_->early.size() < kMostEarlyLines) state_->early.push_back(std::move(line));
            return;
        }
        if (!state_->collecting) return;
        state_->queue.push_back(std::move(line));
    }
    state_->wake.notify_all();
}

void FileAnalytics::Flush() {
    std::unique_lock lock(state_->mutex);
    // Waits for the append attempt, not for sending; lines still held in early are not waited for.
    state_->flushed.wait(lock, [&] { return state_->queue.empty() && !state_->writing; });
}

std::size_t FileAnalytics::DeliveredBytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->delivered;
}

void FileAnalytics::SetCollectionEnabled(bool on) {
    {
        std::lock_guard lock(state_->mutex);
        state_->collecting = on;
        state_->collectingSet = on;
        // Held lines enter the queue in the order they were logged; switching off discards them.
        // Lines already in the queue are still written after switching off, but no new batch
        // starts.
        if (on)
            for (auto& l : state_->early) state_->queue.push_back(std::move(l));
        state_->early.clear();
    }
    // Lines left undelivered by an earlier run go out as soon as collection is on.
    state_->wake.notify_all();
}

namespace {
// Returns the writer with its object still open, so the caller can add fields and must call
// EndObject before Take.
JsonWriter Line(const std::string& now, const char* type, const std::string& name) {
    JsonWriter w;
    w.BeginObject();
    w.Key("time");
    w.String(now);
    w.Key("type");
    w.String(type);
    w.Key("name");
    w.String(name);
    return w;
}
}  // namespace

void FileAnalytics::LogEvent(const std::string& name, const std::optional<AnalyticsParameter>& parameter) {
    // The time is taken here, on the caller's thread, so waiting in the queue does not shift it.
    JsonWriter w = Line(state_->options.now(), "event", name);
    if (parameter) {
        w.Key("parameters");
        w.BeginObject();
        w.Key(parameter->name);
        std::visit(
            [&w](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) w.String(v);
                else if constexpr (std::is_same_v<V, double>) w.Float(v);
                else w.Integer(v);
            },
            parameter->value);
        w.EndObject();
    }
    w.EndObject();
    Queue(w.Take());
}

void FileAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    JsonWriter w = Line(state_->options.now(), "user_property", name);
    w.Key("value");
    w.String(value);
    w.EndObject();
    Queue(w.Take());
}

// Only reports the flag set by InitAppEvents; ActivateApp and LogAppEvent do not check it.
bool FileAnalytics::AppEventsInitialized() const { return appEventsReady_; }

void FileAnalytics::InitAppEvents(std::function<void()> done) {
    // The same file takes the app events: there is nothing to start.
    appEventsReady_ = true;
    // Posted instead of called directly, as a service with a real start-up would answer later.
    if (done) MainThread::Post(std::move(done));
}

void FileAnalytics::ActivateApp() {
    JsonWriter w = Line(state_->options.now(), "app_activation", "fb_mobile_activate_app");
    w.EndObject();
    Queue(w.Take());
}

void FileAnalytics::LogAppEvent(const std::string& name) {
    JsonWriter w = Line(state_->options.now(), "app_event", name);
    w.EndObject();
    Queue(w.Take());
}

}  // namespace engine
