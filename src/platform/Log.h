#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How much a line matters, and to whom.
enum class LogLevel {
    Info,     // a plain line of the game's log
    Error,    // an error line: something failed and the game carried on with its fallback
    Warning,  // the player should act (an address that does not answer, say); the game goes on
    Alert,    // an error the player should act on: progress that cannot be saved, a broken install
};

// The diagnostic log: every line goes to a file in the data folder; the terminal shows only the
// warnings and alerts, so a run without the hosted services does not fill it with the fallbacks
// every read of a remote value logs. Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Warning(std::string_view text);
    static void Alert(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Appends every later line to this file; an empty path stops writing to a file.
    static void SetFile(const std::string& path);
    // Every line on the terminal too, not only what the player should act on (--verbose).
    static void SetVerbose(bool all);
    // Where terminal lines go (stderr unless a test says otherwise); null restores stderr.
    static void SetTerminal(std::FILE* terminal);
};

struct LogLine {
    bool error = false;  // an error or an alert
    std::string text;
    LogLevel level = LogLevel::Info;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// For tests: records every line written while it lives and keeps the terminal quiet meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Whether some line contains the text.
    bool Contains(std::string_view text) const;
    bool ContainsError(std::string_view text) const;
    void Clear();

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace engine
