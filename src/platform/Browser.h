#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens a web or store address outside the game.
class Browser {
public:
    virtual ~Browser() = default;
    // False when the address was refused or nothing could be started.
    virtual bool Open(const std::string& url) = 0;

    // One that only remembers what it was asked until the app or a test sets another.
    static Browser& Current();
    static void SetCurrent(Browser* b);

    // An address worth handing to another program: a scheme, "://", and no blanks, control
    // characters or leading dash that the opener could take for something else.
    static bool IsOpenableUrl(std::string_view url);
};

// Remembers what it was asked to open (tests, off-screen runs).
class FakeBrowser : public Browser {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return IsOpenableUrl(url);
    }
    std::vector<std::string> opened;
};

}  // namespace engine
