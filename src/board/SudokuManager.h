#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/Block.h"
#include "logic/Explain.h"
#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "play/DataGame.h"
#include "play/Events.h"
#include "play/GameKind.h"
#include "play/History.h"
#include "play/Session.h"
#include "platform/Node.h"
#include "platform/Sound.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"

// The play screen: the view and controller of the game being played (play::Session). It builds
// the 81 cells, shows the session's board on them, turns the player's taps and keys into the
// session's moves, and runs the end of a game once a move solved the board. It records nothing:
// the session announces, and whoever keeps score listens. Its operations live in several files
// by concern: lifecycle, input, display, hints, completion.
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

    // The cells as they show the session's board: their digits, notes and solutions are the
    // board's, copied after every change; the selection is the view's own.
    std::vector<Block*> blocks;
    // The undo steps of the board, and the steps undone since the last action: the session's.
    std::vector<State>& stateList = play::Session::Current().history().undo;
    std::vector<State>& redoList = play::Session::Current().history().redo;
    static inline int totalNumbers = 0;
    static inline int startLevelNumbers = 0;
    static inline bool completionShown = false;
    bool PencilOn = false;
    // Shown once the completion dialog stands (the level bar's sweep, the review prompt).
    engine::Event<> onCompletionShown;
    // A new player's first game was won and its dialog shown.
    engine::Event<> onFirstGameDone;
    // A game of another difficulty, from the pop-up that says none of this one can be read.
    std::function<void(int mode)> startGame;
    // The run was launched straight into a level: no first-run flow brings one.
    bool launchedIntoLevel = false;

    // Lifecycle.
    void SetupSudokuObjects();
    // A new level: mode -1 the stored difficulty, level -1 the next of the rotation; of the kind
    // given, else of the kind the caller put in front (a tournament's, a themed set's).
    void LoadNewGame(int Mode, int Level, std::optional<play::GameKind> kind = std::nullopt);
    void LoadGame(int mode, int level);
    void LoadGame(const DataGame& game, int index);
    void LoadLastSave();
    // Whether the board on the cells is a level or stored board with every cell right.
    bool BoardSolved() const;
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

    // Completion: a move solved the board; the ripple, then the dialog.
    void OnBoardSolved();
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
    // No level of the difficulty can be read: the menu, and a pop-up that offers another one.
    void OfferOtherDifficulty(int mode);
    // The cells show the session's board.
    void Sync();
    // A game came on the board.
    void OnGameStarted(const play::GameStarted& started);
    // After a move: the board redrawn, and the end of the game when it solved the board.
    void AfterMove(bool solved);
    void HandleKeys();
    // The board holds no game: empty open cells.
    void ClearBoard();


    engine::TaskId newGameAnimation_ = 0;
    engine::TaskId gameOver_ = 0;
    // Whether the board was found solved since it was loaded, and whether the running game-over
    // sequence may take the clock as a solving time.
    bool solveSeen_ = false;
    bool timeCounts_ = false;
    engine::ScopedReset afterWipe_;
    engine::Subscription onStarted_, onChanged_, onCleared_, onUnavailable_, onPaused_, onResumed_;
    // The notes badge follows the language.
    engine::Subscription localeChanged_;
};
