#pragma once

// A tournament's running score, kept in the store and nowhere else: every change is written at
// once, so it is committed with the frame that changed it and survives a kill as the board does,
// and every read takes the stored value, so a quit or a give-up before the game is resumed after
// a restart finds the score the last run left rather than an unset 0.
class TournamentScore {
public:
    explicit TournamentScore(const char* key) : key_(key) {}
    TournamentScore(const TournamentScore&) = delete;
    operator int() const;
    TournamentScore& operator=(int v);
    // One score takes the other's value; each keeps its own key.
    TournamentScore& operator=(const TournamentScore& other) { return *this = int(other); }
    TournamentScore& operator-=(int v) { return *this = int(*this) - v; }
    TournamentScore& operator+=(int v) { return *this = int(*this) + v; }
    const char* Key() const { return key_; }

private:
    const char* key_;
};
