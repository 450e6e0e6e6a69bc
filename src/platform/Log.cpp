/*
 * Sends each line, under one mutex, to the live captures, then to the terminal if its level or the
 * verbose setting allows, then to the log file if one is open. The same mutex guards the settings
 * and the captures' recorded lines, so lines from different threads do not mix. Code holding it
 * must not log, because it is not recursive.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::FILE* terminal = nullptr;  // stderr
    bool verbose = false;
    // Not owned: each capture adds itself when constructed and removes itself when destroyed.
    std::vector<LogCapture*> captures;
};

const char* TagOf(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Error: return "error: ";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Alert: return "error: ";
    }
    // Reached only for a value outside the enum.
    return "";
}

bool ForThePlayer(LogLevel level) { return level == LogLevel::Warning || level == LogLevel::Alert; }

LogState& State() {
    static LogState* state = new LogState;  // never destroyed: worker threads may log during exit
    return *state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const bool error = level == LogLevel::Error || level == LogLevel::Alert;
    // Captures get the line before any filtering, so a test also sees plain lines that the
    // terminal would hide.
    for (LogCapture* c : s.captures) c->lines_.push_back({error, std::string(text), level});
    const char* tag = TagOf(level);
    // A live capture silences the terminal even for alerts, but not the file.
    if (s.captures.empty() && (s.verbose || ForThePlayer(level))) {
        // The explicit length is needed because a string_view need not end in a null.
        std::fprintf(s.terminal ? s.terminal : stderr, "%s%.*s\n", tag, int(text.size()), text.data());
    }
    if (s.file) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // Fills a local struct, unlike localtime, whose shared buffer other threads could
        // overwrite.
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(s.file, "%s %s%.*s\n", stamp, tag, int(text.size()), text.data());
        // Flushed line by line, so lines already logged survive a crash of the process.
        std::fflush(s.file);
    }
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Alert(std::string_view text) { Write(LogLevel::Alert, text); }

void Log::SetVerbose(bool all) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = all;
}

void Log::SetTerminal(std::FILE* terminal) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = terminal;
}

void Log::SetFile(const std::string& path) {
    // Opened before taking the lock, so a slow disk does not hold up threads that are logging.
    std::FILE* opened = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        // Closed under the lock, so no writer can be using the old handle. If the new file failed
        // to open, file logging stops.
        if (s.file) std::fclose(s.file);
        s.file = opened;
    }
    // Has to follow the block above: Alert takes the same mutex and would deadlock inside it.
    if (!path.empty() && !opened) Alert("Cannot open the log file " + path);
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(State().mutex);
    // Returns a copy, which the caller can read while other threads go on logging.
    return lines_;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::ContainsError(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        // The flag is set for alerts as well as errors.
        return l.error && l.text.find(text) != std::string::npos;
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    lines_.clear();
}

}  // namespace engine
