#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/ServerRecords.h"
#include "platform/Behaviour.h"
#include "platform/Calendar.h"

namespace engine {
class Node;
}
class TournamentView;

// How a request to the game server ended.
enum class ServerFailure {
    None,         // parsed and stored in its slot
    Answered,     // the server answered with a failure status, or with a body that is no record
    NoAnswer,     // the server could not be reached, or did not answer in time
    NotSignedIn,  // an authenticated request before any successful log-in: nothing was sent
};

template <class T>
struct ServerResult {
    ServerFailure failure = ServerFailure::None;
    int status = 0;
    std::string error;
    T record{};

    bool Ok() const { return failure == ServerFailure::None; }
    // The server itself said no (or said something unreadable).
    bool GotAnswer() const { return failure == ServerFailure::None || failure == ServerFailure::Answered; }
};

// What a read of one of the player's number variables found. Only the server's "no such
// variable" (404, or an answer whose result is false) means there is none: a 500, an unreadable
// answer or no answer at all tell nothing, and must never be taken as an empty history or score.
struct FieldNumber {
    enum class Found { Value, Absent, Unknown };
    Found found = Found::Unknown;
    long long value = 0;
    bool Known() const { return found != Found::Unknown; }
    // The value, or 0 for a variable the player does not have.
    long long OrZero() const { return found == Found::Value ? value : 0; }
    static FieldNumber Of(const ServerResult<GetResault>& r);
};

// The game server's client, and the tournaments screen: sign-in, a tab per tournament kind, list
// loading.
class ServerController : public engine::Behaviour {
public:
    template <class T>
    using Done = std::function<void(const ServerResult<T>&)>;

    static inline ServerController* instance = nullptr;

    // ---- the protocol: every answer comes back on the main thread ----
    static void RegisterUser(const std::string& login, const std::string& password, Done<RegisterResault> done = {});
    static void Authorization(const std::string& login, const std::string& password, Done<AuthResault> done = {});
    static void GetDate(Done<Date> done = {});
    static void GetField(const std::string& name, Done<GetResault> done = {});
    static void SetField(const std::string& name, long long value, int lifetime, Done<SetResault> done = {});
    static void SetNickname(Done<SetResault> done = {});
    static void GetList(const std::vector<std::string>& names, int limit, Done<::GetList> done = {});

    // The latest answer of each kind ("register" is a word of the language).
    static inline RegisterResault registerResault;
    // Empty until the first successful log-in; then the run's credentials.
    static inline std::optional<AuthResault> authResault;
    static inline GetResault getResault;
    static inline SetResault setResault;
    static inline ::GetList listPlayer;
    static inline Date date;

    // The body of a form: every value percent-encoded (a space as %20), keys as written.
    static std::string EncodeValue(const std::string& value);

    // Lists ask for, and show, the top ten.
    static constexpr int kListLimit = 10;

    // ---- tournament clock ----
    // The server clock at the last list load; the minimum date until one loads in this run.
    static inline engine::DateTime dateTime;
    static bool HasServerTime() { return dateTime.year > 1; }
    // The server snapshot once a list has loaded, the device calendar before that.
    static engine::DateTime TournamentClock();

    // ---- the screen ----
    engine::Node* _googlePlayButt = nullptr;
    engine::Node* _loading = nullptr;
    engine::Node* _loadComplete = nullptr;
    // A view per tournament kind, in the order of tournament::Kinds().
    std::vector<TournamentView*> _views;
    // The tab switch; its animator plays the clip of the tab being opened.
    engine::Node* rowAnim = nullptr;
    // The open list: its kind's place in tournament::Kinds() (0 daily, 1 weekly).
    static inline int listOpen = 0;
    // The screen's tab buttons follow the open list.
    std::function<void(int)> onListShown;

    ~ServerController() override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;

    // At the start of the run, whenever this installation has an identity: results of a game
    // resumed after a restart are sent without the tab having been opened.
    static void SignInAtStart();
    static bool SignedIn() { return authResault && authResault->result; }
    // A sign-in chain is waiting for the server.
    static inline bool signingIn = false;
    // The sign-in chain: log in, or register and log in, then send the nickname, then the results
    // still to be sent, then load.
    void StartAuth(const std::string& login, const std::string& password);
    // The connect button: creates or loads this installation's identity, then signs in.
    void ConnectGooglePlay();
    void ChangeList(int i);
    // Loads the open tab's list; its display runs on the main thread.
    void LoadList();

    // Starts the loading sequence again, as if the screen had just been shown.
    void RestartLoading();
    // The open view has its table and its own row: the content shows without waiting longer.
    void AnswersIn() { answersIn_ = true; }
    // Seconds of game time the loading indicator shows before the content.
    static constexpr float kLoadingSeconds = 2;

private:
    engine::Sequence Loading();
    void NicknameStep();
    void ShowOpenView();
    // The open list's kind: its settings, its last joined tournament, then its table.
    void LoadOpen();
    void SignInWith(const std::string& playerId, const std::string& authCode);
    void SignedInStep();
    engine::TaskId loading_ = 0;
    bool answersIn_ = false;
};
