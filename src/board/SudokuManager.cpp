// Board lifecycle: building the cells, and the session's games coming onto them.
#include "board/SudokuManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "play/GameMode.h"
#include "board/HintBanner.h"
#include "board/Truncate.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "platform/Resources.h"
#include "platform/StateRegistry.h"
#include "play/FirstRun.h"
#include "play/Session.h"
#include "ui/Panels.h"
#include "themes/ThemeManager.h"

namespace {
const engine::RegisterReset kCounts{"SudokuManager counts", [] {
    SudokuManager::totalNumbers = 0;
    SudokuManager::startLevelNumbers = 0;
    SudokuManager::completionShown = false;
}};
}  // namespace

namespace {
play::Session& Game() { return play::Session::Current(); }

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
    // The level files and their counts are the play screen's settings.
    auto& sources = Game().sources;
    sources.readLevel = [this](const std::string& path) {
        return levelReader ? levelReader(path) : engine::Resources::ReadText("levels/" + path);
    };
    sources.levelCount = [this](int mode) { return LevelCount(mode); };
    sources.startHints = &ErrorSettings::StartHints;
    sources.firstGameHints = [] {
        return static_cast<int>(std::clamp<std::int64_t>(RemoteConfig::GetLong("hint_first_game"), 0, INT_MAX));
    };
    sources.halfFirstLevel = [] { return RemoteConfig::GetBool("half_first_level"); };
    sources.firstGame = [] { return FirstRun::isFirstGame(); };
    onStarted_ = play::On<play::GameStarted>().Subscribe([this](const play::GameStarted& g) { OnGameStarted(g); });
    onChanged_ = play::On<play::BoardChanged>().Subscribe([this](const play::BoardChanged&) { Sync(); });
    onCleared_ = play::On<play::BoardCleared>().Subscribe([this](const play::BoardCleared&) { ClearBoard(); });
    onUnavailable_ = play::On<play::LevelUnavailable>().Subscribe([this](const play::LevelUnavailable& e) { OfferOtherDifficulty(e.mode); });
    // A pause taken while a new board flashes in must not be lifted when the flashing ends; the
    // covers follow the pause.
    onPaused_ = play::On<play::PlayPaused>().Subscribe([this](const play::PlayPaused&) {
        StopNewGameAnimation();
        UpdateAllBlockUI(false);
    });
    onResumed_ = play::On<play::PlayResumed>().Subscribe([this](const play::PlayResumed&) { UpdateAllBlockUI(false); });
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { UpdateUI(); });
}

void SudokuManager::Start() { StartSequence(StartSequenceBody()); }

engine::Sequence SudokuManager::StartSequenceBody() {
    SetupSudokuObjects();
    UpdateUI();
    co_await engine::WaitSeconds{0.1f};
    // A player's own puzzle in front has no rotation: its stored record is what there is to resume.
    if (GameManager::LastLoaded() != -1 || Game().HasStoredGame()) {
        LoadLastSave();
        co_return;
    }
    // Nothing to resume. The tutorial brings a new player's first level and a launch may name
    // one; otherwise the empty board must not be left on the screen with nothing to do.
    if (FirstRun::isEnterFirst() || launchedIntoLevel) co_return;
    if (FirstRun::isFirstGame()) {
        // The first game the tutorial would have started.
        engine::Log::Info("no stored board to resume; starting the first game");
        LoadNewGame(-1, -1);
    } else if (kit::HasPanelHost()) {
        // The menu, to start a game from; its Continue must not lead to the empty board.
        engine::Log::Info("no stored board to resume; showing the menu");
        if (GameManager::GameTime() > 0) GameManager::SetGameTime(0);
        kit::ShowMenu();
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

void SudokuManager::LoadNewGame(int Mode, int Level, std::optional<play::GameKind> kind) {
    // A caller that starts a tournament's or a themed set's game puts its kind in front first.
    play::GameKind next = kind.value_or(play::GameKind{play::Session::KindInFront().tournament, play::ThemedSet()});
    Game().StartNew(next, Mode == -1 ? GameManager::GameMode() : Mode, Level);
}

void SudokuManager::OnGameStarted(const play::GameStarted& started) {
    StopGameOver();
    if (HintBanner::instance) HintBanner::instance->Close();
    solveSeen_ = false;
    if (started.how != play::GameStarted::How::Resumed) completionShown = false;
    Sync();
    for (Block* b : blocks) b->selected = false;
    if (started.selected >= 0 && started.selected < static_cast<int>(blocks.size())) blocks[started.selected]->selected = true;
    if (started.how != play::GameStarted::How::Resumed) {
        for (engine::Node* digit : _numberButtons) {
            if (!digit) continue;
            digit->SetActive(true);
            if (auto* p = digit->Parent(); p && p->GetButton()) p->GetButton()->SetInteractable(true);
        }
    }
    UpdateUI();
    UpdateAllBlockUI(true);
    UpdateProgressUI();
    // A solved board that comes back (a start after a win) had its dialog in the run that won it.
    if (started.how == play::GameStarted::How::Resumed && BoardSolved()) {
        solveSeen_ = true;
        completionShown = true;
    }
    if (!GameManager::IsGamePause()) {
        StopNewGameAnimation();
        newGameAnimation_ = StartSequence(PlayNewGameAnimation());
    }
}

void SudokuManager::Sync() {
    const play::Session& game = Game();
    if (!game.HasBoard()) return;
    const play::Board& board = game.board();
    for (std::size_t i = 0; i < blocks.size() && i < std::size_t(play::Board::kCells); ++i) {
        Block* b = blocks[i];
        int k = static_cast<int>(i);
        b->num = board.Digit(k);
        b->canEdit = !board.Given(k);
        b->andNum = board.Solution(k);
        b->notes = board.NotesOf(k);
    }
    totalNumbers = board.Filled();
    startLevelNumbers = std::clamp(engine::KeyValueStore::Current().GetInt(GameManager::GameKey("startLevelNumbers"), 0), 0, 81);
    UpdateProgressUI();
}

void SudokuManager::ClearBoard() {
    StopGameOver();
    for (Block* b : blocks) {
        b->SetDataBlock(DataBlock{});
        b->selected = false;
    }
    totalNumbers = startLevelNumbers = 0;
    UpdateAllBlockUI(true);
    UpdateProgressUI();
}

void SudokuManager::OfferOtherDifficulty(int mode) {
    int other = -1;
    for (int k = 1; k < kGameModeCount && other < 0; ++k) {
        int m = (mode + k) % kGameModeCount;
        std::string path = LevelPath(m, 0);
        auto text = levelReader ? levelReader(path) : engine::Resources::ReadText("levels/" + path);
        if (text && ParseBoard(*text)) other = m;
    }
    // Shown once the caller is done: it may go on to resume play, which would close the pop-up.
    Invoke(0, [this, mode, other] {
        if (!kit::HasPanelHost()) return;
        kit::ShowMenu();
        std::string header = Text("Levels cannot be read");
        if (other < 0) {
            kit::ShowPopUp(header, Fill(Text("No level can be read"), Text(GameModeName(mode)), ""), [] {});
            return;
        }
        kit::ShowPopUp(header, Fill(Text("Play another difficulty"), Text(GameModeName(mode)), Text(GameModeName(other))),
                       [this, other] {
                           if (startGame) startGame(other);
                       });
    });
}

void SudokuManager::LoadGame(int mode, int level) { Game().StartNew(Game().Kind(), mode, level); }

void SudokuManager::LoadLastSave() {
    play::Session& game = Game();
    play::GameKind front = play::Session::KindInFront();
    DataGame saved = game.SavedGame();
    std::string why;
    if (!IsCompleteBoard(saved, &why) && front.custom) {
        // A player's own puzzle has no level file: it starts again from its givens, or the menu
        // offers a new game.
        engine::Log::Error("the saved custom game cannot be resumed (" + why + "); restarting it from its givens");
        if (!game.Restart() && kit::HasPanelHost()) kit::ShowMenu();
        return;
    }
    if (!IsCompleteBoard(saved, &why)) {
        // Nothing to resume: the stored level starts afresh, in play, as a new level does (behind
        // the menu it could not be reached: Continue is only offered for a clock above 0).
        engine::Log::Error("savedGame cannot be resumed (" + why + "); starting " +
                           LevelPath(GameManager::GameMode(), game.Level()) + " afresh");
        LoadNewGame(GameManager::GameMode(), game.Level(), front);
        return;
    }
    bool solved = play::IsSolvedRecord(saved);
    if (solved) game.SettleSolved();
    // Behind the menu only when its Continue can bring the player back; a board stored with its
    // clock at 0 opens in play instead. A solved board is never played on again: the menu, with
    // New game and no Continue.
    if (!FirstRun::isFirstGame() && kit::HasPanelHost()) {
        if (GameManager::GameTime() > 0 || solved) kit::ShowMenu();
        else kit::ResumePlay();
    }
    game.ResumeStored(front);
}

bool SudokuManager::BoardSolved() const { return Game().HasBoard() && Game().board().Solved(); }

void SudokuManager::SaveSudoku() { Game().Save(); }

void SudokuManager::RestartGame() { Game().Restart(); }

void SudokuManager::FirstLevel() {
    int selected = Game().PrepareFirstLevel();
    DeSelectAll();
    if (selected >= 0 && selected < static_cast<int>(blocks.size())) blocks[selected]->selected = true;
    UpdateUI();
}
