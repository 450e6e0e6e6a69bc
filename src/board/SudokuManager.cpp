// Board lifecycle: building the cells, loading, saving, resuming and restarting boards.
#include "board/SudokuManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/Truncate.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "platform/Resources.h"
#include "play/GameMode.h"
#include "progression/DailyTask.h"
#include "services/AnalitycManager.h"
#include "themes/ThemeManager.h"
#include "platform/StateRegistry.h"

namespace {
const engine::RegisterReset kCounts{"SudokuManager counts", [] {
    SudokuManager::totalNumbers = 0;
    SudokuManager::startLevelNumbers = 0;
    SudokuManager::isGameComplete = false;
}};
}  // namespace

namespace {
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }
bool IsThemedBoard() { return ThemeManager::isGameForTheme != -1; }

std::string Text(const std::string& key) { return engine::Localization::Current().Get(engine::Localization::kUiText, key); }

// A table text with "{0}" and "{1}" in it, filled in.
std::string Fill(std::string pattern, const std::string& first, const std::string& second) {
    if (auto at = pattern.find("{0}"); at != std::string::npos) pattern.replace(at, 3, first);
    if (auto at = pattern.find("{1}"); at != std::string::npos) pattern.replace(at, 3, second);
    return pattern;
}
}  // namespace

SudokuManager::~SudokuManager() {
    if (intance == this) intance = nullptr;
}

void SudokuManager::Awake() {
    intance = this;
    afterWipe_ = engine::ScopedReset("SudokuManager game over", [this] { StopGameOver(); });
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { UpdateUI(); });
}

void SudokuManager::Start() { StartSequence(StartSequenceBody()); }

engine::Sequence SudokuManager::StartSequenceBody() {
    SetupSudokuObjects();
    UpdateUI();
    co_await engine::WaitSeconds{0.1f};
    if (GameManager::LastLoaded() != -1) {
        LoadLastSave();
        co_return;
    }
    // Nothing to resume. The tutorial brings a new player's first level and a launch may name
    // one; otherwise the empty board must not be left on the screen with nothing to do.
    if (FirstExperience::isEnterFirst() || (FirstExperience::instance && FirstExperience::instance->skipFirstRun))
        co_return;
    if (FirstExperience::isFirstGame()) {
        // The first game the tutorial would have started.
        engine::Log::Info("no stored board to resume; starting the first game");
        LoadNewGame(-1, -1);
    } else if (MainMenu::intance) {
        // The menu, to start a game from; its Continue must not lead to the empty board.
        engine::Log::Info("no stored board to resume; showing the menu");
        if (GameManager::GameTime() > 0) GameManager::SetGameTime(0);
        MainMenu::intance->PauseGame();
    }
}

void SudokuManager::SetupSudokuObjects() {
    for (engine::Node* box : boxPrents) {
        if (!box) continue;
        while (box->ChildCount() > 0) engine::Node::Destroy(box->Child(box->ChildCount() - 1));
    }
    blocks.clear();
    if (boxPrents.size() != 9 || !cellTemplate) {
        engine::Log::Error("play screen has no board containers or cell template");
        return;
    }
    for (int a = 0; a < 81; ++a) {
        engine::Node* parent = boxPrents[(a / 27) * 3 + (a % 9) / 3];
        engine::Node* cell = cellTemplate(parent);
        char name[8];
        std::snprintf(name, sizeof name, "%02d", a);
        cell->SetName(name);
        Block* b = cell->GetBehaviour<Block>();
        if (!b) b = cell->AddBehaviour<Block>();
        blocks.push_back(b);
    }
    for (int i = 0; i < 81; ++i) {
        Block* c = blocks[i];
        c->rowList.clear();
        c->colList.clear();
        c->boxList.clear();
        for (int k = (i / 9) * 9; k <= (i / 9) * 9 + 8; ++k)
            if (k != i) c->rowList.push_back(blocks[k]);
        for (int k = i % 9; k < 81; k += 9)
            if (k != i) c->colList.push_back(blocks[k]);
        int b = ((i % 9) / 3) * 3 + (i / 27) * 27;
        for (int k : {b, b + 1, b + 2, b + 9, b + 10, b + 11, b + 18, b + 19, b + 20})
            if (k != i) c->boxList.push_back(blocks[k]);
        if (c->btn) {
            c->btn->onClick.RemoveAllListeners();
            c->btn->onClick.AddListener([this, c] {
                if (AcceptsPlayerInput()) OnBlockClick(c);
            });
        }
    }
}

int SudokuManager::IndexOf(const Block* b) const {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i] == b) return static_cast<int>(i);
    return -1;
}

std::string SudokuManager::LevelPath(int mode, int level) {
    return GameModeName(mode) + "/Level_" + std::to_string(level);
}

int SudokuManager::LevelCount(int mode) const {
    switch (mode) {
    case 0: return totalEasyLevel;
    case 1: return totalMediumLevel;
    case 2: return totalHardLevel;
    case 3: return totalExpertLevel;
    default: return 0;
    }
}

std::optional<DataGame> SudokuManager::ReadLevel(int mode, int level) {
    std::string path = LevelPath(mode, level);
    std::optional<std::string> text =
        levelReader ? levelReader(path) : engine::Resources::ReadText("levels/" + path);
    if (!text) {
        engine::Log::Error("level file " + path + " is missing");
        return std::nullopt;
    }
    std::string why;
    auto game = ParseBoard(*text, &why);
    if (!game) engine::Log::Error("level file " + path + " is not a valid board: " + why);
    return game;
}

void SudokuManager::LoadNewGame(int Mode, int Level) {
    // The level is read before anything changes: when no level of the difficulty can be read, the
    // board, its difficulty and its counters stay as they were.
    int mode = Mode == -1 ? GameManager::GameMode() : Mode;
    int level = Level;
    if (level == -1) {
        int n = LevelCount(mode);
        int last = GameManager::LastLoadedOf(mode);
        level = n > 0 ? (last + 1) % n : last + 1;
        // A count lowered by an update can leave a stored index past the end.
        if (level < 0) level = 0;
    }
    std::optional<DataGame> game = ReadLevelOrFirst(mode, level);
    if (!game) {
        if (hasBoard_) GameManager::SetGameMode(boardMode_);
        OfferOtherDifficulty(mode);
        return;
    }

    GameManager::SetGameIsCompleate(false);
    ErrorSettings::SetCurrError(0);
    if (ErrorSettings::instance) ErrorSettings::instance->UpdateErrorView();
    DailyTask::SetwasError(false);
    for (engine::Node* digit : _numberButtons) {
        if (!digit) continue;
        digit->SetActive(true);
        if (auto* p = digit->Parent(); p && p->GetButton()) p->GetButton()->SetInteractable(true);
    }
    GameManager::SetGameMode(mode);
    StartLevel(*game, mode, level);
    if (FirstExperience::isFirstGame()) {
        if (RemoteConfig::GetBool("half_first_level")) {
            FirstLevel();
            return;
        }
        GameManager::SetHints(static_cast<int>(std::clamp<std::int64_t>(RemoteConfig::GetLong("hint_first_game"), 0, INT_MAX)));
        UpdateUI();
    } else if (ErrorSettings::instance) {
        ErrorSettings::instance->UpdateStartHelps();
    }
}

std::optional<DataGame> SudokuManager::ReadLevelOrFirst(int mode, int& level) {
    // A broken level file falls back to the difficulty's first level rather than a broken board.
    std::optional<DataGame> game = ReadLevel(mode, level);
    if (!game && level != 0) {
        engine::Log::Error("falling back to " + LevelPath(mode, 0));
        level = 0;
        game = ReadLevel(mode, 0);
    }
    if (!game) engine::Log::Error("no playable level of " + GameModeName(mode) + "; the board is left as it was");
    return game;
}

void SudokuManager::OfferOtherDifficulty(int mode) {
    int other = -1;
    for (int k = 1; k < kGameModeCount && other < 0; ++k) {
        int m = (mode + k) % kGameModeCount;
        if (ReadLevel(m, 0)) other = m;
    }
    // Shown once the caller is done: it may go on to resume play, which would close the pop-up.
    Invoke(0, [mode, other] {
        MainMenu* menu = MainMenu::intance;
        if (!menu) return;
        menu->PauseGame();
        std::string header = Text("Levels cannot be read");
        if (other < 0) {
            menu->ShowPopUp(header, Fill(Text("No level can be read"), Text(GameModeName(mode)), ""), [] {});
            return;
        }
        menu->ShowPopUp(header, Fill(Text("Play another difficulty"), Text(GameModeName(mode)), Text(GameModeName(other))),
                        [other] {
                            if (MainMenu::intance) MainMenu::intance->StartGame(other);
                        });
    });
}

void SudokuManager::LoadGame(int mode, int level) {
    std::optional<DataGame> game = ReadLevelOrFirst(mode, level);
    if (!game) {
        OfferOtherDifficulty(mode);
        return;
    }
    StartLevel(*game, mode, level);
}

void SudokuManager::StartLevel(const DataGame& game, int mode, int level) {
    loadedMode_ = mode;
    loadedLevel_ = level;
    GameManager::SetGameMode(mode);
    GameManager::SetGameTime(0);
    isGameComplete = false;
    GameManager::SetIsGamePause(false);
    if (MainMenu::intance) {
        MainMenu::intance->UpdateModeUI();
        MainMenu::intance->UpdateTimeUI();
    }
    LoadGame(game, level);
    int filled = 0;
    for (const Block* b : blocks)
        if (b->num != 0) ++filled;
    totalNumbers = filled;
    startLevelNumbers = filled;
    Store().SetInt(GameManager::GameKey("totalNumbers"), totalNumbers);
    Store().SetInt(GameManager::GameKey("startLevelNumbers"), startLevelNumbers);
    UpdateProgressUI();
}

void SudokuManager::LoadGame(const DataGame& game, int index) {
    StopGameOver();
    if (HintBanner::instance) HintBanner::instance->Close();
    solveSeen_ = false;
    for (std::size_t k = 0; k < game.blocks.size() && k < blocks.size(); ++k) blocks[k]->SetDataBlock(game.blocks[k]);
    for (Block* b : blocks) b->selected = false;
    UpdateUI();
    UpdateAllBlockUI(true);
    if (!IsThemedBoard()) {
        GameManager::SetSavedGame(game);
        GameManager::SetLastLoaded(index);
    }
    hasBoard_ = true;
    boardMode_ = GameManager::GameMode();
    stateList.clear();
    redoList.clear();
    UpdateAllBlockUI(true);
    if (!GameManager::IsGamePause()) {
        StopNewGameAnimation();
        newGameAnimation_ = StartSequence(PlayNewGameAnimation());
    }
}

void SudokuManager::LoadLastSave() {
    DataGame saved = GameManager::SavedGame();
    std::string why;
    if (!IsCompleteBoard(saved, &why)) {
        // Nothing to resume: the stored level starts afresh, in play, as a new level does (behind
        // the menu it could not be reached: Continue is only offered for a clock above 0).
        engine::Log::Error("savedGame cannot be resumed (" + why + "); starting " +
                           LevelPath(GameManager::GameMode(), GameManager::LastLoaded()) + " afresh");
        LoadNewGame(GameManager::GameMode(), GameManager::LastLoaded());
        return;
    }
    bool solved = IsSolved(saved);
    if (solved) SettleSolvedGame();
    // Behind the menu only when its Continue can bring the player back; a board stored with its
    // clock at 0 opens in play instead. A solved board is never played on again: the menu, with
    // New game and no Continue.
    if (!FirstExperience::isFirstGame() && MainMenu::intance) {
        if (GameManager::GameTime() > 0 || solved) MainMenu::intance->PauseGame();
        else MainMenu::intance->ResumeGame();
    }
    PutStoredBoard(saved, solved);
}

bool SudokuManager::IsSolved(const DataGame& game) {
    // As on the board: full and free of conflicts, whatever the stored solution says.
    if (game.blocks.size() != 81) return false;
    std::array<unsigned, 27> seen{};
    for (int i = 0; i < 81; ++i) {
        int d = game.blocks[std::size_t(i)].num;
        if (d < 1 || d > 9) return false;
        unsigned bit = 1u << d;
        for (int unit : {i / 9, 9 + i % 9, 18 + (i / 27) * 3 + (i % 9) / 3}) {
            if (seen[std::size_t(unit)] & bit) return false;
            seen[std::size_t(unit)] |= bit;
        }
    }
    return true;
}

void SudokuManager::SettleSolvedGame() {
    // A run killed during the game-over sequence left its clock standing; the sequence would have
    // kept it as the best time and then set it to 0.
    float time = GameManager::GameTime();
    if (time <= 0) return;
    if (GameManager::GameIsCompleate() && time <= GameManager::HighScoreTime()) GameManager::SetHighScoreTime(time);
    GameManager::SetGameTime(0);
}

void SudokuManager::PutStoredBoard(const DataGame& saved, bool solved) {
    totalNumbers = std::clamp(Store().GetInt(GameManager::GameKey("totalNumbers"), 0), 0, 81);
    startLevelNumbers = std::clamp(Store().GetInt(GameManager::GameKey("startLevelNumbers"), 0), 0, 81);
    UpdateProgressUI();
    LoadGame(saved, GameManager::LastLoaded());
    // Its win was recorded and its dialog shown by the run that solved it.
    if (solved) {
        solveSeen_ = true;
        isGameComplete = true;
    }
    // The stored counts describe the board they were saved with; a store of an earlier version
    // may hold a themed game's, so count them from the board that is actually resumed.
    int filled = 0, givens = 0;
    for (const Block* b : blocks) {
        if (b->num != 0) ++filled;
        if (!b->canEdit) ++givens;
    }
    if (filled != totalNumbers || givens != startLevelNumbers) {
        engine::Log::Info("progress counts recounted from the resumed board");
        totalNumbers = filled;
        startLevelNumbers = givens;
        Store().SetInt(GameManager::GameKey("totalNumbers"), totalNumbers);
        Store().SetInt(GameManager::GameKey("startLevelNumbers"), startLevelNumbers);
        UpdateProgressUI();
    }
}

bool SudokuManager::BoardSolved() const {
    if (!hasBoard_ || blocks.size() != 81) return false;
    for (const Block* b : blocks)
        if (!b->IsRigthInput()) return false;
    return true;
}

void SudokuManager::ReturnToOrdinaryGame() {
    if (!IsThemedBoard() || !BoardSolved()) return;
    ThemeManager::isGameForTheme = -1;
    DataGame saved = GameManager::SavedGame();
    if (GameManager::LastLoaded() != -1 && IsCompleteBoard(saved)) {
        engine::Log::Info("themed game done; the stored game is back on the board");
        bool solved = IsSolved(saved);
        if (solved) SettleSolvedGame();
        PutStoredBoard(saved, solved);
    } else {
        // No game of its own to go back to: an empty board, as on a first start, that nothing
        // can take for a solved one.
        StopGameOver();
        for (Block* b : blocks) {
            b->SetDataBlock(DataBlock{});
            b->selected = false;
        }
        hasBoard_ = false;
        stateList.clear();
        redoList.clear();
        totalNumbers = startLevelNumbers = 0;
        UpdateAllBlockUI(true);
        UpdateProgressUI();
    }
    UpdateUI();
    if (ErrorSettings::instance) ErrorSettings::instance->UpdateErrorView();
    if (MainMenu::intance) {
        MainMenu::intance->UpdateModeUI();
        MainMenu::intance->UpdateTimeUI();
    }
}

void SudokuManager::SaveSudoku() {
    if (IsThemedBoard()) return;
    DataGame game;
    game.blocks.reserve(blocks.size());
    for (const Block* b : blocks) game.blocks.push_back(b->GetDataBlock());
    GameManager::SetSavedGame(game);
    Store().SetInt(GameManager::GameKey("totalNumbers"), totalNumbers);
}

void SudokuManager::RestartGame() {
    if (AnalitycManager::instance) AnalitycManager::instance->RestartGame(GameModeName(GameManager::GameMode()));
    // A themed board never becomes LastLoaded: it restarts from the level it was loaded from.
    if (IsThemedBoard() && loadedLevel_ >= 0) LoadGame(loadedMode_, loadedLevel_);
    else LoadGame(GameManager::GameMode(), GameManager::LastLoaded());
}

void SudokuManager::FirstLevel() {
    GameManager::SetHints(50);
    for (int i = 0; i <= 24 && i < static_cast<int>(blocks.size()); ++i) {
        OnBlockClick(blocks[i]);
        GetHint(false);
    }
    for (int i = 80; i >= 56 && i < static_cast<int>(blocks.size()); --i) {
        OnBlockClick(blocks[i]);
        GetHint(false);
    }
    GameManager::SetHints(1);
    UpdateUI();
}
