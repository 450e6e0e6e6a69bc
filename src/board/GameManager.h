#pragma once

#include <string>

#include "play/DataGame.h"
#include "platform/Behaviour.h"
#include "platform/Sequence.h"
#include "platform/Sound.h"

// Settings and the state of the game in progress. Every property reads or writes the store on
// each access, so nothing is cached and a value written anywhere is seen everywhere at once.
class GameManager : public engine::Behaviour {
public:
    static inline GameManager* instance = nullptr;

    static bool IsGamePause();
    static void SetIsGamePause(bool v);
    static int GameMode();
    static void SetGameMode(int v);
    static float GameTime();
    static void SetGameTime(float v);
    static bool IsSound();
    static void SetIsSound(bool v);
    static bool HighlightDuplicate();
    static void SetHighlightDuplicate(bool v);
    static bool HighlightIdenticalNumbers();
    static void SetHighlightIdenticalNumbers(bool v);
    static bool AutoRemoveNotes();
    static void SetAutoRemoveNotes(bool v);
    static int Hints();
    static void SetHints(int v);
    // Per difficulty: the key follows GameMode at the moment of the access.
    static int LastLoaded();
    // The same for a difficulty other than the current one.
    static int LastLoadedOf(int mode);
    static void SetLastLoaded(int v);
    static float HighScoreTime();
    // The best time of a difficulty; the largest float when there is none.
    static float HighScoreTimeOf(int mode);
    static void SetHighScoreTime(float v);
    // An unreadable stored board is kept, as stored, under a time-stamped "savedGame_corrupt-..." key
    // and reads as an empty record.
    static DataGame SavedGame();
    static void SetSavedGame(const DataGame& game);
    static bool WinRecorded();
    static void SetWinRecorded(bool v);

    // The key of a value of the game on the board: its difficulty, clock, hints, completion flag,
    // mistakes, no-mistake flag and counts. A themed set's game keeps its own, so the ordinary
    // game waiting behind it is found exactly as it was left.
    static std::string GameKey(const std::string& key);

    static void PlaySound(const engine::AudioClip& clip);
    static std::string GetTimeString(float t);

    // One second of real time per tick while play runs; the main menu starts it and owns it.
    static engine::Sequence GameClock();

    // Where the sound effects go; taken when the object starts.
    static inline engine::SoundPlayer* audioSource = nullptr;
    float lastPressedTime = -10;

    ~GameManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
};
