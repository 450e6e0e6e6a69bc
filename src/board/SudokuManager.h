#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/Block.h"
#include "board/DataGame.h"
#include "board/State.h"
#include "logic/Explain.h"
#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Sound.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"

// The play screen's controller: builds the 81 cells, loads, saves and resumes boards, takes the
// player's input, draws the board and runs the end of a game. Its operations live in several
// files by concern: lifecycle, input, display, hints, completion.
class LevelBar;

class SudokuManager : public engine::Behaviour {
public:
    static inline SudokuManager* intance = nullptr;

    // Settings of the play screen, set when the screen is built.
    std::vector<engine::Node*> boxPrents;
    engine::Template cellTemplate;
    int totalEasyLevel = 0;
    int totalMediumLevel = 0;
    int totalHardLevel = 0;
    int totalExpertLevel = 0;
    // Reads a level file by its path ("Easy/Level_0"); the game's resources unless replaced.
    std::function<std::optional<std::string>(const std::string&)> levelReader;

    engine::AudioClip editNoteClip, editValueClip, pencilOnClip, pencilOffClip, gameWinClip;

    std::array<engine::Node*, 9> _numberButtons{};
    engine::Node* _progressImage = nullptr;
    engine::Node* pencilImage = nullptr;
    // The pencil button's "ON"/"OFF" badge.
    engine::Node* pencilBadge = nullptr;
    engine::Node* hintCount = nullptr;
    std::vector<engine::Node*> _difficultImages;
    engine::Color _diffColor = engine::Color::Bytes(245, 166, 35);
    engine::Color _noneColor = engine::Color::Bytes(154, 163, 178, 110);
    engine::Node* rt = nullptr;

    engine::Node* gameCompletedDailog = nullptr;
    engine::Node* timeLbl = nullptr;
    engine::Node* bestTimeLbl = nullptr;
    engine::Node* modeLbl = nullptr;
    engine::Node* NewGameButton = nullptr;
    engine::Node* MenuButton = nullptr;
    engine::Node* BackToThemeButton = nullptr;
    engine::Node* ContinueThemeButton = nullptr;
    // Shown on the dialog after a new player's first win, which offers none of the buttons above.
    engine::Node* firstGameContinueButton = nullptr;
    // The dialog's level bar, swept through the levels the win gained.
    LevelBar* levelBar = nullptr;

    // Board state.
    std::vector<Block*> blocks;
    std::vector<State> stateList;
    // The steps undone since the last action, newest last: each holds the cells as the undone
    // action had left them. Any new action clears it.
    std::vector<State> redoList;
    static inline int totalNumbers = 0;
    static inline int startLevelNumbers = 0;
    static inline bool isGameComplete = false;
    bool PencilOn = false;

    // Lifecycle.
    void SetupSudokuObjects();
    void LoadNewGame(int Mode, int Level);
    void LoadGame(int mode, int level);
    void LoadGame(const DataGame& game, int index);
    void LoadLastSave();
    // Whether the board on the cells is a level or stored board with every cell right.
    bool BoardSolved() const;
    // After a themed set's game is solved: the stored ordinary game comes back on the board,
    // with its own clock, mistakes and flags, so the menu can offer it again.
    void ReturnToOrdinaryGame();
    void SaveSudoku();
    void RestartGame();
    void FirstLevel();
    static std::string LevelPath(int mode, int level);
    int LevelCount(int mode) const;

    // Input.
    void OnBlockClick(Block* b);
    Block* CurrentSelected() const;
    int CurrentSelectedIndex() const;
    void DeSelectAll();
    void SetNumber(int i);
    void PencilClick();
    void EraserClick();
    void OnUndoAction();
    // Takes back the newest undo: the cells return to what the undone action made of them. Only
    // contents come back; a mistake, a penalty or a hint's reports happened once and stay done.
    void OnRedoAction();
    // Toggles note i of the selected cell whatever the notes mode.
    void ToggleNote(int i);
    // Fills every empty open cell's notes with the digits none of its peers holds, as one undo step.
    void FillAllNotes();
    State& AddState(int index, int value, const std::array<bool, 9>& hintValue);
    // Whether taps, the number strip and keys reach the board: not while play is paused (menu,
    // new-game animation) and not once the board is solved and its dialog is on the way.
    bool AcceptsPlayerInput() const;

    // Display.
    void UpdateAllBlockUI(bool LoadGame);
    void UpdateUI();
    void UpdateProgressUI();
    void ChangeDiffIcon();
    engine::Sequence PlayNewGameAnimation();
    void BlockAnimUpperBg(int index);
    // Ends the new-game animation early, so a pause taken during it is not lifted by it.
    void StopNewGameAnimation();

    // Hints.
    void GetHint(bool analityc);
    // Which technique finds the solution digit of cell `index` from the board as it stands.
    logic::Explanation ExplainCell(int index) const;

    // Completion.
    bool IsGameCompleted();
    engine::Sequence ShowGameOverPopup();
    bool GameOverRunning() const;
    // Stops a game-over sequence that may still be running for the board before, and hides its
    // dialog: a new board, a restart and a wipe must not find it finishing over them.
    void StopGameOver();

    int IndexOf(const Block* b) const;

    ~SudokuManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    engine::Sequence StartSequenceBody();
    std::optional<DataGame> ReadLevel(int mode, int level);
    // The level, or the difficulty's first one when it cannot be read (level then says which).
    std::optional<DataGame> ReadLevelOrFirst(int mode, int& level);
    // Steps 1 to 6 of LoadGame(mode, level) with the level already read.
    void StartLevel(const DataGame& game, int mode, int level);
    // No level of the difficulty can be read: the menu, and a pop-up that offers another one.
    void OfferOtherDifficulty(int mode);
    void ChangeFilledCount(bool wasFilled, bool nowFilled);
    // Every cell of the record holds its solution digit.
    static bool IsSolved(const DataGame& game);
    // The end of a game-over sequence a kill cut short, for a stored solved board.
    static void SettleSolvedGame();
    // The stored board and its counts on the cells, without touching the menu.
    void PutStoredBoard(const DataGame& saved, bool solved);
    // Clears note d of the row, column and box peers, recording each change in the step.
    void RemoveNoteFromPeers(Block* cell, int d, State& step);
    State RestoreStep(const State& step, Block** first);
    // Undo and redo: the newest step of one list goes back on the board, its inverse onto the other.
    void TakeStep(std::vector<State>& from, std::vector<State>& to);
    void HandleKeys();

    // The level file on the board, for a restart: a themed board is not the difficulty's
    // LastLoaded. -1 until a level file is loaded in this run.
    int loadedMode_ = -1;
    int loadedLevel_ = -1;
    engine::TaskId newGameAnimation_ = 0;
    engine::TaskId gameOver_ = 0;
    // Whether the board was found solved since it was loaded, and whether the running game-over
    // sequence may take the clock as a solving time.
    bool solveSeen_ = false;
    bool timeCounts_ = false;
    engine::ScopedReset afterWipe_;
    // The notes badge follows the language.
    engine::Subscription localeChanged_;
    // Whether a level or a stored board is on the cells, and its difficulty.
    bool hasBoard_ = false;
    int boardMode_ = 0;
};
