#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "online/ServerController.h"
#include "online/ServerRecords.h"
#include "platform/Behaviour.h"
#include "platform/Calendar.h"
#include "platform/Event.h"
#include "platform/Node.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"
#include "platform/Widgets.h"

namespace tournament {
struct Rules;
}

// What every tournament's view shares: the screen objects of one tournament table, its rows, its
// countdown, its join, replay and prize controls.
class TournamentView : public engine::Behaviour {
public:
    ~TournamentView() override;
    engine::Node* _newTournament = nullptr;
    engine::Node* _parentTable = nullptr;
    engine::Template rowTemplate;
    // Its first two children are fixed; the player's own row goes after them when the table is full.
    engine::Node* _waitingAndMore = nullptr;
    engine::Node* _waitingForPlayer = nullptr;
    engine::Node* _manyPlayer = nullptr;
    engine::Node* _startButt = nullptr;
    engine::Node* _youAlreadyPlay = nullptr;
    engine::Node* _youNotAlreadyPlay = nullptr;
    engine::Node* _waitingForResult = nullptr;
    engine::Node* _time = nullptr;
    std::array<engine::Color, 3> colors{};
    engine::TaskId _timer = 0;

    // The screen's own: the join and replay controls of the new-tournament panel, the prize
    // control, and the note shown until a table has loaded.
    engine::Node* _joinButt = nullptr;
    engine::Node* _tryAgainButt = nullptr;
    engine::Node* _prizeButt = nullptr;
    engine::Node* _notLoaded = nullptr;
    engine::Node* _timeCaption = nullptr;

    // A countdown set while the view was hidden (the list arrives during the loading wait) runs
    // from where it would be once the view shows.
    void OnEnable() override;
    // A wiped store empties the table: it showed the old player's standing.
    void Awake() override;
    void OnDisable() override { _timer = 0; }

    void CloseAll();
    // Every row of the table and every own row under it.
    void ClearRows();
    // A row from the template: the name by place (a cup for 1 to 3), the score, the player's own
    // in the accent colour, the marks of a game history where the row has them. Returns the row.
    engine::Node* AddRow(int place, const std::string& name, long long score, bool me, bool undo, long long games = 0);
    std::size_t RowCount() const;
    // The table's card takes the height of its rows, and hides while it has none.
    void FitTable();

    // Where the player stands in the table shown, 0 when not in it.
    int OwnPlace() const { return ownPlace_; }
    bool HasOwnRow() const { return ownRow_; }
    // The prize of the table shown is taken: it is not offered again.
    void TakePrize();

    // The tournament kind this view shows and starts, and its rules.
    virtual int Kind() const = 0;
    const tournament::Rules& KindRules() const;
    // The live view of a kind, or null.
    static TournamentView* Of(int kind);
    // Whether the player may start another game of this tournament now.
    virtual bool Playable() const = 0;
    // The tournament last joined is the current one (today's, this week's...), by the server clock.
    virtual bool JoinedIsCurrent() const = 0;
    // Seconds from the server clock's `now` to the end of the current tournament.
    virtual long long SecondsLeft(const engine::DateTime& now) const = 0;
    // Rebuilds the view from a list just received: the table of the tournament last joined, while
    // `current` is the period of the server clock. A kind with one score a period shows it as
    // ShowList does, the player's own score read from the joined period's variable.
    virtual void ShowLoaded(int joined, int current, const ::GetList& list);
    // The table of a kind with one score a period; field holds the player's own score.
    void ShowList(const std::string& field, const ::GetList& list);
    // The list is in: the start control, and the note that the player has not played.
    virtual void LoadedList();
    // The player has played the current tournament: no start, the note and the wait for results.
    virtual void IsPlaingToday();
    // The screen objects of its own in the status card, built with the rest of the view.
    virtual void AddStatusParts(engine::Node* /*status*/) {}

    // The join control: joins the current tournament and shows its list.
    void LoadNewTour();
    // The prize control, and the replay control before it joins again.
    void GetPrice();
    static void TryAgain();

protected:
    // The first steps of showing a list: everything hidden, the old rows gone, the countdown
    // (remaining seconds) when the tournament is the current one, else the new-tournament panel.
    void BeginShow(bool current, const std::string& prizeKey, std::size_t count, long long remaining);
    void BeginList(bool current, const std::string& prizeKey);
    // The countdown's text for a number of seconds.
    virtual std::string TimeText(long long remaining) const;
    // The first variable of a list item, the score; throws for an item that has none.
    static long long ScoreOf(const User& item);
    // Whether a list item is the player's own.
    static bool IsMe(const User& item);
    // The place of the player's row after `count` rows: -1 below a full table.
    static int PlaceAfter(std::size_t count) { return count >= 10 ? -1 : int(count) + 1; }
    static void Show(engine::Node* n, bool on) {
        if (n) n->SetActive(on);
    }
    void NoteOwnRow(int place);
    // The answer to the read of the player's own score, for a table of `count` rows the player is
    // not in: the own row (after marking the tournament played, when `played`), or the start
    // control when there is no score.
    void ShowOwnScore(const ServerResult<GetResault>& r, std::size_t count, long long games, bool played);
    // The items of a list that are shown: the top ten, however many the server sent.
    static std::size_t Shown(const ::GetList& list);
    // Shows or hides the start control. A game of this tournament in progress is continued from
    // it instead; one the player may not start is never offered.
    void SetStart(bool shown);
    // While a game of this tournament is in progress the view says so instead of played / not
    // played.
    void ShowRunningGame();
    // The table and the player's own row are in: the tab stops waiting for them.
    void TableDone();
    bool ownRowPending_ = false;
    // The new-tournament panel's control and the prize follow where the player stands.
    void UpdateControls();
    void StopCountdown();
    void StartCountdown(long long remaining);
    // The countdown: a second off and shown every second of game time, past zero too.
    engine::Sequence Time(long long remaining);
    void SetTime(const std::string& text);
    int generation_ = 0;

private:
    // The play core's events that concern this tournament's games.
    void Listen();
    std::vector<engine::Subscription> listening_;
    engine::ScopedReset wiped_;
    bool countdownOn_ = false;
    double countdownEnd_ = 0;  // game time the countdown reaches zero
    bool current_ = false;
    int ownPlace_ = 0;
    bool ownRow_ = false;
    std::string prizeKey_;
};

namespace tournament {
template <class View>
TournamentView* AddView(engine::Node* node) {
    return node->AddBehaviour<View>();
}

// Events of the tournaments, as the analytics reports them.
enum class Event { Start, Finish, Lost, Refresh, Replay, Reward };
// Raised by Report.
inline engine::Event<Event> reported;
void Report(Event e);
// Raised when the player took the prize of a table, after it was marked as taken.
inline engine::Event<> prizeTaken;
// The continuation of a server write whose answer is not used but whose failure is logged.
void LogFailure(const ServerResult<SetResault>& r);
// A game of that kind in progress is played on from the start control: true when there is one.
bool ContinueRunningGame(int kind);
// Gives up the tournament game in progress, if any, as starting any other game does: recorded
// as given up, at its tournament's cost.
void LeaveRunningGame();
// Runs `start`, after the player agreed to give up the tournament game in progress when there is
// one.
void ConfirmLeavingRunningGame(std::function<void()> start);
// A number kept in the store, or `otherwise` when the key is absent.
int StoredOr(const char* key, int otherwise);

// The key under which a finished table's prize is remembered as taken.
inline constexpr const char* kPrizeKey = "tournamentPrizeTaken";
// Shows the row's history marks: digit k from the first game colours mark k, green for a finished
// game, red for an abandoned one.
void ColourGameMarks(engine::Node* games, long long history);
}  // namespace tournament
