#pragma once

#include <string>

// A tournament's running score: every change is written to the store at once, so it is committed
// with the frame that changed it and survives a kill as the board does.
class TournamentScore {
public:
    explicit TournamentScore(const char* key) : key_(key) {}
    operator int() const { return value_; }
    TournamentScore& operator=(int v);
    TournamentScore& operator-=(int v) { return *this = value_ - v; }
    TournamentScore& operator+=(int v) { return *this = value_ + v; }
    // The value from the store, as a restart finds it.
    void Restore();
    // Back to 0 in memory only: the stored value is what a restart reads.
    void Forget() { value_ = 0; }
    const char* Key() const { return key_; }

private:
    const char* key_;
    int value_ = 0;
};
