#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The diagnostic log: plain lines and error lines, to stderr and to a file in the data folder.
// Safe to call from any thread.
class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    // Appends every later line to this file; an empty path stops writing to a file.
    static void SetFile(const std::string& path);

private:
    static void Write(bool error, std::string_view text);
};

struct LogLine {
    bool error = false;
    std::string text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// For tests: records every line written while it lives and keeps stderr quiet meanwhile.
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
