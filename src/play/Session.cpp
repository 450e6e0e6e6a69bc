#include "play/Session.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <limits>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "play/GameMode.h"
#include "play/Settings.h"

namespace play {

namespace {

engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

constexpr const char* kThemedPrefix = "Themed_";
constexpr const char* kCustomPrefix = "Custom_";
// "custom" while a player's own puzzle is the game a new run resumes.
constexpr const char* kInFrontKey = "gameInFront";
constexpr const char* kKindKey = "isTournamentGame";
// The values a game record keeps, each under its kind's prefix.
constexpr const char* kRecordKeys[] = {"savedGame", "GameTime",     "GameMode",          "CurrError", "wasError",
                                       "IsGameCompleate", "Hints", "totalNumbers", "startLevelNumbers", "Level",
                                       "HintsUsed", "puzzle"};

int gThemedSet = -1;

// The game on the board, and the themed set, start over with every run.
Session& Instance() {
    static Session session;
    return session;
}
const engine::RegisterReset kSession{"Session", [] {
    Instance().Forget();
    gThemedSet = -1;
}};

bool ReadTrue(const std::string& key) {
    if (!Store().HasKey(key)) return false;
    std::string v = Store().GetString(key, "False");
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v == "true";
}

}  // namespace

int& ThemedSet() { return gThemedSet; }

Session& Session::Current() { return Instance(); }

void Session::Forget() {
    prefixOf_ = {0, -2};
    board_.reset();
    history_.Clear();
    kind_ = {};
    kindKnown_ = false;
}

GameKind Session::KindInFront() {
    if (Store().GetString(kInFrontKey, "") == "custom") return {0, -1, true};
    int stored = Store().GetInt(kKindKey, 0);
    return {TournamentKindOf(stored) ? stored : 0, -1};
}

GameKind Session::Kind() const {
    if (!kindKnown_) {
        // A run starts on the game in front; a store of an earlier version may hold that
        // tournament game in the ordinary record.
        kind_ = KindInFront();
        kindKnown_ = true;
        MigrateOldTournamentRecord(kind_.tournament);
    }
    // A themed set's game stands in front of whatever else for its while.
    if (gThemedSet != -1) return {kind_.tournament, gThemedSet};
    return kind_;
}

std::string Session::Key(const std::string& base) const {
    GameKind kind = Kind();
    // Every stored value of the game goes through here, the clock's every second among them.
    if (!(kind == prefixOf_)) {
        prefixOf_ = kind;
        prefix_.clear();
        if (kind.themedSet != -1) prefix_ = kThemedPrefix;
        else if (kind.custom) prefix_ = kCustomPrefix;
        else if (const TournamentKind* t = kind.tournament != 0 ? TournamentKindOf(kind.tournament) : nullptr)
            prefix_ = t->recordPrefix;
    }
    return prefix_.empty() ? base : prefix_ + base;
}

void Session::MigrateOldTournamentRecord(int tournament) const {
    const TournamentKind* t = TournamentKindOf(tournament);
    if (!t || t->recordPrefix.empty()) return;
    if (Store().HasKey(t->recordPrefix + "savedGame") || !Store().HasKey("savedGame")) return;
    // Earlier versions played a tournament game over the ordinary game: that game is gone, and
    // the record is the tournament's.
    for (const char* key : kRecordKeys) {
        if (auto v = Store().GetValue(key)) {
            Store().SetValue(t->recordPrefix + key, *v);
            Store().DeleteKey(key);
        }
    }
    engine::Log::Info("the stored game is the tournament's (kind " + std::to_string(tournament) + ")");
}

int Session::Level() const {
    int level = Store().GetInt(Key("Level"), -2);
    // Records of earlier versions did not keep their level: the rotation's is theirs.
    return level == -2 ? LastLoaded(Mode()) : level;
}

int Session::Mode() const {
    if (Kind().custom) return kCustomMode;
    // Any other stored value plays as Easy, as starting a game already treats it.
    int mode = Store().GetInt(Key("GameMode"), 0);
    return mode >= 0 && mode < kGameModeCount ? mode : 0;
}
void Session::SetMode(int mode) { Store().SetInt(Key("GameMode"), mode); }

float Session::Seconds() const {
    // A NaN or negative clock reads as a fresh board's, an infinite one as the longest.
    float t = Store().GetFloat(Key("GameTime"), 0);
    if (!(t >= 0)) return 0;
    return std::min(t, std::numeric_limits<float>::max());
}
void Session::SetSeconds(float seconds) { Store().SetFloat(Key("GameTime"), seconds); }

int Session::Mistakes() const { return std::max(0, Store().GetInt(Key("CurrError"), 0)); }
void Session::SetMistakes(int mistakes) { Store().SetInt(Key("CurrError"), mistakes); }

bool Session::Clean() const { return Store().GetString(Key("wasError"), "False") != "True"; }
void Session::SetClean(bool clean) { Store().SetString(Key("wasError"), clean ? "False" : "True"); }

int Session::HintCounter() const { return std::max(0, Store().GetInt(Key("Hints"), 3)); }
void Session::SetHintCounter(int hints) { Store().SetInt(Key("Hints"), hints); }

bool Session::Recorded() const { return ReadTrue(Key("IsGameCompleate")); }
void Session::SetRecorded(bool recorded) { Store().SetString(Key("IsGameCompleate"), recorded ? "True" : "False"); }

bool Session::Paused() { return Store().GetInt("isGamePause", 1) == 1; }
void Session::SetPaused(bool paused) { Store().SetInt("isGamePause", paused ? 1 : 0); }

int Session::LastLoaded(int mode) {
    // -1 is "no level yet"; the rotation adds one to the index, which must stay an int.
    int level = Store().GetInt("LastLoaded_" + GameModeName(mode), -1);
    return std::clamp(level, -1, std::numeric_limits<int>::max() - 1);
}
void Session::SetLastLoaded(int mode, int level) { Store().SetInt("LastLoaded_" + GameModeName(mode), level); }

float Session::BestTime(int mode) {
    // A time that cannot be a solving time reads as no best time yet.
    float best = Store().GetFloat("HighScore" + GameModeName(mode), std::numeric_limits<float>::max());
    return best >= 0 && best <= std::numeric_limits<float>::max() ? best : std::numeric_limits<float>::max();
}
void Session::SetBestTime(int mode, float seconds) { Store().SetFloat("HighScore" + GameModeName(mode), seconds); }

DataGame Session::SavedGame() const {
    const std::string key = Key("savedGame");
    if (!Store().HasKey(key)) return {};
    std::string why;
    if (!std::holds_alternative<std::string>(*Store().GetValue(key))) why = "not stored as text";
    else if (auto game = ParseBoard(Store().GetString(key, ""), &why)) return *game;
    // Keep the player's data, as it was stored, instead of overwriting it with the next save.
    std::string backup = Store().BackUp(key, key + "_corrupt");
    engine::Log::Error(key + " could not be read (" + why + "); kept under " + backup);
    Store().DeleteKey(key);
    return {};
}

void Session::Save() {
    if (!board_ || Kind().themedSet != -1) return;
    Store().SetString(Key("savedGame"), engine::EncodeRecord(board_->Record()));
    Store().SetInt(Key("totalNumbers"), board_->Filled());
}

std::optional<DataGame> Session::ReadLevel(int mode, int level) const {
    std::string path = GameModeName(mode) + "/Level_" + std::to_string(level);
    std::optional<std::string> text = sources.readLevel ? sources.readLevel(path) : std::nullopt;
    if (!text) {
        engine::Log::Error("level file " + path + " is missing");
        return std::nullopt;
    }
    std::string why;
    auto game = ParseBoard(*text, &why);
    if (!game) engine::Log::Error("level file " + path + " is not a valid board: " + why);
    return game;
}

std::optional<DataGame> Session::ReadLevelOrFirst(int mode, int& level) const {
    // A broken level file falls back to the difficulty's first level rather than a broken board.
    std::optional<DataGame> game = ReadLevel(mode, level);
    if (!game && level != 0) {
        engine::Log::Error("falling back to " + GameModeName(mode) + "/Level_0");
        level = 0;
        game = ReadLevel(mode, 0);
    }
    if (!game) engine::Log::Error("no playable level of " + GameModeName(mode) + "; the board is left as it was");
    return game;
}

bool Session::StartNew(GameKind kind, int mode, int level) {
    // The level is read before anything changes: when no level of the difficulty can be read, the
    // board, its kind and its record stay as they were.
    if (mode == -1) mode = Mode();
    if (level == -1) {
        int n = sources.levelCount ? sources.levelCount(mode) : 0;
        int last = LastLoaded(mode);
        level = n > 0 ? (last + 1) % n : last + 1;
        // A count lowered by an update can leave a stored index past the end.
        if (level < 0) level = 0;
    }
    std::optional<DataGame> game = ReadLevelOrFirst(mode, level);
    if (!game) {
        Raise(LevelUnavailable{mode});
        return false;
    }
    return Begin(kind, mode, level, *game, GameStarted::How::New);
}

bool Session::StartCustom(const DataGame& start, const DataGame* progress) {
    if (!Board::From(start)) return false;
    return Begin({0, -1, true}, kCustomMode, -1, start, GameStarted::How::New, progress);
}

bool Session::Restart() {
    if (Kind().custom) {
        auto start = ParseBoard(Store().GetString(Key("puzzle"), ""));
        return start && Begin(Kind(), kCustomMode, -1, *start, GameStarted::How::Restart);
    }
    int mode = Mode(), level = Level();
    std::optional<DataGame> game = ReadLevelOrFirst(mode, level);
    if (!game) {
        Raise(LevelUnavailable{mode});
        return false;
    }
    return Begin(Kind(), mode, level, *game, GameStarted::How::Restart);
}

bool Session::Begin(GameKind kind, int mode, int level, const DataGame& game, GameStarted::How how,
                    const DataGame* progress) {
    std::optional<Board> board = Board::From(progress ? *progress : game);
    if (!board) return false;
    kind_ = kind;
    kindKnown_ = true;
    gThemedSet = kind.themedSet;
    const bool themed = kind.themedSet != -1;
    const bool restart = how == GameStarted::How::Restart;
    // A restart keeps the win recorded: solving the board again records nothing.
    if (!restart) SetRecorded(false);
    SetMistakes(0);
    SetClean(true);
    SetMode(mode);
    SetSeconds(0);
    SetPaused(false);
    Store().SetInt(Key("Level"), level);
    Store().SetInt(Key("HintsUsed"), 0);
    board_ = std::move(board);
    history_.Clear();
    if (!themed) {
        Store().SetString(Key("savedGame"), engine::EncodeRecord(board_->Record()));
        // The game a new run resumes; a themed set's game stands in front of it only for a while.
        Store().SetInt(kKindKey, kind.tournament);
        if (kind.custom) {
            Store().SetString(kInFrontKey, "custom");
            Store().SetString(Key("puzzle"), engine::EncodeRecord(game));
        } else {
            Store().DeleteKey(kInFrontKey);
            SetLastLoaded(mode, level);
        }
    }
    Store().SetInt(Key("totalNumbers"), board_->Filled());
    Store().SetInt(Key("startLevelNumbers"), board_->Givens());

    GameStarted started{Kind(), mode, level, how, sources.firstGame && sources.firstGame()};
    Raise(BoardChanged{});
    if (!restart && started.firstGame) {
        if (sources.halfFirstLevel && sources.halfFirstLevel()) started.selected = PrepareFirstLevel();
        else SetHintCounter(sources.firstGameHints ? sources.firstGameHints() : 0);
    } else if (sources.startHints) {
        SetHintCounter(sources.startHints(mode));
    }
    Raise(started);
    return true;
}

Session::Resume Session::ResumeStored(GameKind kind) {
    kind_ = kind;
    kindKnown_ = true;
    gThemedSet = kind.themedSet;
    MigrateOldTournamentRecord(kind.tournament);
    board_.reset();
    history_.Clear();
    if (!HasStoredGame()) return Resume::Nothing;
    std::optional<Board> board = Board::From(SavedGame());
    if (!board) return Resume::Unreadable;
    board_ = std::move(board);
    // The stored counts describe the board they were saved with; a store of an earlier version
    // may hold a themed game's, so count them from the board that is actually resumed.
    if (Store().GetInt(Key("totalNumbers"), -1) != board_->Filled() ||
        Store().GetInt(Key("startLevelNumbers"), -1) != board_->Givens()) {
        engine::Log::Info("progress counts recounted from the resumed board");
        Store().SetInt(Key("totalNumbers"), board_->Filled());
        Store().SetInt(Key("startLevelNumbers"), board_->Givens());
    }
    Raise(BoardChanged{});
    Raise(GameStarted{Kind(), Mode(), Level(), GameStarted::How::Resumed, sources.firstGame && sources.firstGame()});
    return Resume::Resumed;
}

bool Session::HasStoredGame() const {
    if (Kind().Ordinary()) return LastLoaded(Mode()) != -1;
    return Store().HasKey(Key("savedGame")) || Store().HasKey(Key("Level"));
}

bool Session::ReturnToGameInFront() {
    GameKind front = KindInFront();
    if (Kind() == front || !board_ || !board_->Solved()) return false;
    engine::Log::Info("the game on the board is over; the game in front comes back");
    gThemedSet = -1;
    kind_ = front;
    if (!Store().HasKey(Key("savedGame")) || !IsCompleteBoard(SavedGame())) {
        Forget();
        kind_ = front;
        kindKnown_ = true;
        Raise(BoardCleared{});
        return true;
    }
    if (IsSolvedRecord(SavedGame())) SettleSolved();
    ResumeStored(front);
    return true;
}

void Session::SettleSolved() {
    float time = Seconds();
    if (time <= 0) return;
    if (Recorded() && time <= BestTime(Mode())) SetBestTime(Mode(), time);
    SetSeconds(0);
}

bool Session::InProgress() const { return board_ && !board_->Solved() && Seconds() > 0; }

void Session::Abandon() {
    if (board_ && board_->Solved()) return;
    Raise(GameAbandoned{Kind(), Mode()});
}

void Session::RemoveNoteFromPeers(int cell, int digit, State& step) {
    // Row, column, then box, in the order of their cells; a peer met twice is recorded once, as
    // its note is already clear the second time.
    const auto& units = logic::kTables.cellUnits[cell];
    for (int u : {units[0], units[1], units[2]}) {
        for (std::uint8_t p : logic::kTables.units[u]) {
            if (p == cell || !board_->NotesOf(p)[std::size_t(digit - 1)]) continue;
            step.AddBlockState(p, board_->Digit(p), board_->NotesOf(p));
            Notes n = board_->NotesOf(p);
            n[std::size_t(digit - 1)] = false;
            board_->SetNotes(p, n);
        }
    }
}

Session::Outcome Session::Moved(bool changed) {
    Save();
    Outcome o{changed, board_->Solved()};
    if (o.solved && !Recorded()) {
        SetRecorded(true);
        // Won, a player's puzzle gives the game in front back to the rotation's.
        if (Kind().custom) Store().DeleteKey(kInFrontKey);
        Raise(BoardSolved{Kind(), Mode(), Seconds(), Mistakes(), std::max(0, Store().GetInt(Key("HintsUsed"), 0)), Clean(),
                          sources.firstGame && sources.firstGame()});
    }
    // A solved board has no mistakes left to show.
    if (o.solved) SetMistakes(0);
    Raise(BoardChanged{});
    return o;
}

Session::Outcome Session::Place(int cell, int digit) {
    if (!board_ || cell < 0 || cell >= Board::kCells || board_->Given(cell)) return {};
    // The strip and the keyboard only make 1..9; anything else would corrupt the board.
    if (digit < 1 || digit > 9) return {};
    if (digit == board_->Digit(cell)) return Moved(false);
    State& step = history_.Push({});
    step.AddBlockState(cell, board_->Digit(cell), board_->NotesOf(cell));
    board_->SetDigit(cell, digit);
    board_->SetNotes(cell, {});
    const bool conflict = board_->IsWrong(cell);
    if (conflict) {
        int m = Mistakes();
        SetMistakes(m < INT_MAX ? m + 1 : m);
        SetClean(false);
    }
    if (Settings::AutoRemoveNotes()) RemoveNoteFromPeers(cell, digit, step);
    Raise(DigitPlaced{Kind(), cell, digit, conflict});
    return Moved(true);
}

Session::Outcome Session::ToggleNote(int cell, int digit) {
    if (!board_ || cell < 0 || cell >= Board::kCells || board_->Given(cell) || digit < 1 || digit > 9) return {};
    State& step = history_.Push({});
    step.AddBlockState(cell, board_->Digit(cell), board_->NotesOf(cell));
    board_->SetDigit(cell, 0);
    Notes n = board_->NotesOf(cell);
    n[std::size_t(digit - 1)] = !n[std::size_t(digit - 1)];
    board_->SetNotes(cell, n);
    Raise(NoteToggled{cell, digit, n[std::size_t(digit - 1)]});
    return Moved(true);
}

Session::Outcome Session::Erase(int cell) {
    if (!board_ || cell < 0 || cell >= Board::kCells || board_->Given(cell)) return {};
    State& step = history_.Push({});
    step.AddBlockState(cell, board_->Digit(cell), board_->NotesOf(cell));
    board_->SetDigit(cell, 0);
    board_->SetNotes(cell, {});
    return Moved(true);
}

Session::Outcome Session::Hint(int cell, bool asked) {
    if (asked) Raise(HintAsked{HintCounter() == 0});
    if (!board_ || cell < 0 || cell >= Board::kCells || board_->Given(cell)) return {};
    const int digit = board_->Solution(cell);
    if (board_->Digit(cell) == digit || digit < 1 || digit > 9) return {};
    Store().SetInt(Key("HintsUsed"), std::max(0, Store().GetInt(Key("HintsUsed"), 0)) + 1);
    Raise(HintUsed{Kind(), cell, digit});
    State& step = history_.Push({});
    step.AddBlockState(cell, board_->Digit(cell), board_->NotesOf(cell));
    board_->SetDigit(cell, digit);
    board_->SetNotes(cell, {});
    if (Settings::AutoRemoveNotes()) RemoveNoteFromPeers(cell, digit, step);
    return Moved(true);
}

Session::Outcome Session::FillNotes(int selected) {
    if (!board_) return {};
    State step;
    for (int i = 0; i < Board::kCells; ++i) {
        if (board_->Given(i) || board_->Digit(i) != 0) continue;
        Notes allowed;
        allowed.fill(true);
        for (std::uint8_t p : logic::kTables.peers[i])
            if (int d = board_->Digit(p); d >= 1 && d <= 9) allowed[std::size_t(d - 1)] = false;
        if (allowed == board_->NotesOf(i)) continue;
        // Undo selects the first entry's cell: the selected one when it changes.
        BlockState before{i, board_->Digit(i), board_->NotesOf(i)};
        if (i == selected) step.blockStates.insert(step.blockStates.begin(), before);
        else step.blockStates.push_back(before);
        board_->SetNotes(i, allowed);
    }
    if (step.blockStates.empty()) return {};
    history_.Push(std::move(step));
    return Moved(true);
}

Session::Outcome Session::TakeStep(std::vector<State>& from, std::vector<State>& to, int* cell) {
    if (!board_ || from.empty()) return {};
    State step = std::move(from.back());
    from.pop_back();
    State inverse;
    int first = -1;
    for (const BlockState& s : step.blockStates) {
        if (s.index < 0 || s.index >= Board::kCells) continue;
        if (first < 0) first = s.index;
        inverse.AddBlockState(s.index, board_->Digit(s.index), board_->NotesOf(s.index));
        board_->SetDigit(s.index, s.value);
        board_->SetNotes(s.index, s.hintValue);
    }
    to.push_back(std::move(inverse));
    if (cell) *cell = first;
    return Moved(true);
}

Session::Outcome Session::Undo(int* cell) { return TakeStep(history_.undo, history_.redo, cell); }
Session::Outcome Session::Redo(int* cell) { return TakeStep(history_.redo, history_.undo, cell); }

void Session::Tick() {
    if (Paused()) return;
    SetSeconds(Seconds() + 1);
    Raise(play::Tick{Kind(), Seconds()});
}

int Session::PrepareFirstLevel() {
    SetHintCounter(50);
    for (int i = 0; i <= 24; ++i) Hint(i, false);
    for (int i = 80; i >= 56; --i) Hint(i, false);
    SetHintCounter(1);
    return 56;
}

}  // namespace play
