#pragma once

#include <optional>
#include <string>

namespace engine {

// The desktop's clipboard, for text: a puzzle copied out of the game or pasted into it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text; nullopt when it holds none or cannot be read.
    virtual std::optional<std::string> ReadText() = 0;
    // False when the text could not be put there.
    virtual bool WriteText(const std::string& text) = 0;

    // One that keeps the text to itself until the app or a test sets another.
    static Clipboard& Current();
    static void SetCurrent(Clipboard* c);
};

// A clipboard of its own (tests, off-screen runs): what is written is read back.
class FakeClipboard : public Clipboard {
public:
    std::optional<std::string> ReadText() override { return text; }
    bool WriteText(const std::string& t) override {
        text = t;
        return true;
    }
    std::optional<std::string> text;
};

}  // namespace engine
