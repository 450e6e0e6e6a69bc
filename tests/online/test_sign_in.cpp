// Sign-in: the identity provider, the log-in / register chain, the nickname step, the connect
// button, and the nickname editor.
#include <cstdlib>

#include "OnlineTestSupport.h"
#include "platform/Fonts.h"
#include "online/TournamentsScreen.h"
#include "platform/desktop/DesktopIdentity.h"

using namespace onlinetest;

namespace {

// State lives in the fixture's fakes, so a test sets up accounts, identity and store before
// Start(). An identity without a matching server account takes the registration path; one whose
// account exists with the same password logs in at once.
class SignIn : public Online {
protected:
    // Cuts each recorded URL at "/api/", so tests can compare the exact order of requests without
    // the host. Every URL must contain "/api/", as substr throws when find returns npos.
    std::vector<std::string> Paths() {
        std::vector<std::string> out;
        for (const auto& r : server.requests) out.push_back(r.url.substr(r.url.find("/api/")));
        return out;
    }
    // Looks the card up through the tab, so it is called once the tab exists.
    engine::Node* ConnectCard() { return Tab()->Find("Content/Connect"); }
};

TEST_F(SignIn, AFreshInstallOffersTheConnectButtonAndSendsNothing) {
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    EXPECT_TRUE(ConnectCard()->ActiveInHierarchy());
    EXPECT_TRUE(server.requests.empty());
    // Opening the tab may only sign in silently; permission to prompt comes with the connect
    // button, as the next test shows.
    EXPECT_FALSE(identity.lastMayPrompt);
    // The content shows after the loading wait, with the note that no table has loaded.
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
    EXPECT_FALSE(Shown("TournamentsTab/Content/Loading"));
    EXPECT_TRUE(View("Daily")->Find("Status/NotLoaded")->ActiveInHierarchy());
}

TEST_F(SignIn, ConnectingANewPlayerRegistersLogsInAndLoadsTheList) {
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    // Set before the press, because this is the id the sign-in is expected to end with.
    identity.created = "a1b2";
    Press("TournamentsTab/Content/Connect/Button");
    engine->RunFor(2.5);
    EXPECT_TRUE(identity.lastMayPrompt);
    EXPECT_FALSE(ConnectCard()->ActiveInHierarchy());
    EXPECT_EQ(LoadFirebase::UserId, "a1b2");
    // Log-in fails, registration, log-in again; a "Guest" sends no nickname; then the list.
    std::vector<std::string> expected{"/api/auth/login", "/api/auth/registration", "/api/auth/login",
                                      "/api/common/get_current_date_time", "/api/variable/get",
                                      "/api/variable/get_list", "/api/variable/get"};
    // The whole list is compared, so an extra, missing or reordered request fails the test.
    EXPECT_EQ(Paths(), expected);
    EXPECT_TRUE(log.Contains("Authorization failed, start register..."));
    // Fatal on failure, since the next line dereferences it.
    ASSERT_TRUE(ServerController::authResault);
    EXPECT_TRUE(ServerController::authResault->result);
    // The account's password is the installation's secret, not the login.
    EXPECT_EQ(server.accounts["a1b2"].password, "code-a1b2");
    EXPECT_TRUE(View("Daily")->Find("Status/Start")->ActiveInHierarchy());
    EXPECT_TRUE(log.Contains("Today tournament: 769"));
}

// The account exists with the same password, so the first log-in succeeds and registration is
// skipped. The stored name is not "Guest", so it is sent once.
TEST_F(SignIn, AKnownPlayerLogsInAndSendsTheStoredNickname) {
    server.accounts["p1"].password = "secret";
    identity.Set("p1", "secret");
    store->SetString("PlayerNickname", "Nadia");
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    EXPECT_EQ(server.Count("/api/auth/registration"), 0u);
    EXPECT_EQ(server.Count("/api/user/change"), 1u);
    EXPECT_EQ(server.accounts["p1"].nickname, "Nadia");
    EXPECT_FALSE(ConnectCard()->ActiveInHierarchy());
    // A second device with the same identity reaches the same account without registering.
    FreshStore();
    MarkFirstRunDone();
    // Only the second run may be counted below; with the first run's requests left in, the one
    // list request could have come from either run.
    server.requests.clear();
    Start();
    OpenTournaments();
    EXPECT_EQ(server.Count("/api/auth/registration"), 0u);
    EXPECT_EQ(server.Count("/api/variable/get_list"), 1u);
}

// No account exists for "p1", so log-in fails first and the chain moves on to the registration,
// which is made to fail. The chain must end there, without asking for a list.
TEST_F(SignIn, AFailedRegistrationLeavesThePlayerSignedOut) {
    identity.Set("p1", "secret");
    server.failing.insert("/api/auth/registration");
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    EXPECT_TRUE(log.ContainsError("Registration failed"));
    EXPECT_FALSE(ServerController::authResault);
    EXPECT_EQ(server.Count("/api/variable/get_list"), 0u);
}

// With no answer at all, the chain still goes through log-in and registration and ends in the same
// error as a refused registration. The tab must then leave its loading state.
TEST_F(SignIn, AServerThatIsDownGivesTheEmptyLookAndNothingWaits) {
    identity.Set("p1", "secret");
    server.down = true;
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    EXPECT_TRUE(log.ContainsError("Registration failed"));
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
    EXPECT_TRUE(View("Daily")->Find("Status/NotLoaded")->ActiveInHierarchy());
    // Play goes on: the board still takes a game.
    StartGame(0);
    EXPECT_FALSE(GameManager::IsGamePause());
}

TEST_F(SignIn, AnOfflineRunNeverSignsIn) {
    identity.Set("p1", "secret");
    // Set before Start(), with a usable identity in place, so zero sign-ins can only come from the
    // offline run.
    offlineRun = true;
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    EXPECT_EQ(identity.signIns, 0);
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(ConnectCard()->ActiveInHierarchy());
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
}

TEST_F(SignIn, TheNicknameEditorStoresSendsAndShows) {
    server.accounts["p1"].password = "secret";
    identity.Set("p1", "secret");
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    Press("TournamentsTab/Player/Edit");
    EXPECT_TRUE(Shown("NicknamePanel"));
    EXPECT_EQ(Find("NicknamePanel/Card/FieldBox/Field")->GetInputField()->Value(), "Guest");
    // The ampersand separates fields in a form-encoded body, so the name reaches the server whole
    // only if it is escaped.
    Find("NicknamePanel/Card/FieldBox/Field")->GetInputField()->SetText("Tom & Jerry");
    Press("NicknamePanel/Card/Save");
    engine->RunFor(0.2);
    EXPECT_FALSE(Shown("NicknamePanel"));
    EXPECT_EQ(PlayerStats::nickname(), "Tom & Jerry");
    EXPECT_EQ(server.accounts["p1"].nickname, "Tom & Jerry");
    EXPECT_EQ(TextOf("TournamentsTab/Player/Nickname"), "Tom & Jerry");
}

TEST_F(SignIn, NicknamesAreCheckedBeforeTheyAreStoredOrSent) {
    // The game's fonts have no Chinese here.
    engine::FakeFontCoverage fonts;
    fonts.missing = {U'\u4E2D'};
    engine::FontCoverage::SetCurrent(&fonts);
    // Clears the global pointer on every way out of the test. It is declared after fonts and
    // therefore destroyed first, so the pointer never outlives the object.
    struct Unwire {
        ~Unwire() { engine::FontCoverage::SetCurrent(nullptr); }
    } unwire;
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    Nickname* n = Tab()->Find("Player/Nickname")->GetBehaviour<Nickname>();
    // Here stored is the nickname expected after the attempt: the typed one if accepted, otherwise
    // the one that stood before.
    struct Case {
        std::string typed, stored;
    };
    // Order matters, as each refused name leaves the last accepted one; the final two rows
    // therefore still expect the Hebrew name. The long name shows that the limit counts
    // characters, not bytes, and that spaces are trimmed after the cut: its first 32 characters
    // end in the space after "из", which leaves 31.
    const std::vector<Case> cases = {
        {"", "Guest"},                            // an empty text changes nothing
        {"Bad\nName", "Guest"},                   // control characters are refused
        {"Tab\tName", "Guest"},
        {std::string("Broken\xC3", 7), "Guest"},  // so is broken UTF-8
        {"   \u3000 ", "Guest"},                  // and a name of spaces only
        {"  Mira  ", "Mira"},                     // spaces around a name go
        {"Это очень длинное имя игрока из Москвы", "Это очень длинное имя игрока из"},  // cut to 32 letters
        {"שלום עולם", "שלום עולם"},               // right-to-left letters are drawn
        {"Ann \U0001F468\u200D\U0001F469\u200D\U0001F467", "שלום עולם"},  // joined emoji are not
        {"Li \u4E2D", "שלום עולם"},               // nor what the fonts lack
    };
    for (const auto& c : cases) {
        n->ChangeNaickname(c.typed);
        EXPECT_EQ(PlayerStats::nickname(), c.stored) << c.typed;
        // No frame runs in between, so the label has to change within the call itself.
        EXPECT_EQ(TextOf("TournamentsTab/Player/Nickname"), c.stored);
    }
    // Signed out: stored here, and its request is never sent.
    EXPECT_EQ(server.Count("/api/user/change"), 0u);

    // The editor says why it keeps a name it cannot take, and stays open.
    Press("TournamentsTab/Player/Edit");
    // A thumbs-up followed by a skin tone modifier: two code points drawn as one picture. Neither
    // is in the fake's missing set, which holds only U+4E2D.
    Find("NicknamePanel/Card/FieldBox/Field")->GetInputField()->SetText("Ann \U0001F44D\U0001F3FD");
    Press("NicknamePanel/Card/Save");
    EXPECT_TRUE(Shown("NicknamePanel"));
    EXPECT_TRUE(Shown("NicknamePanel/Card/Problem"));
    EXPECT_FALSE(Shown("NicknamePanel/Card/Note"));
    EXPECT_EQ(TextOf("NicknamePanel/Card/Problem"), kit::T("Nickname cannot be shown"));
    // The panel is still open, so a good name can be saved without pressing Edit again.
    Find("NicknamePanel/Card/FieldBox/Field")->GetInputField()->SetText("Ann");
    Press("NicknamePanel/Card/Save");
    EXPECT_FALSE(Shown("NicknamePanel"));
    EXPECT_EQ(PlayerStats::nickname(), "Ann");
}

// Runs without the fixture, so it installs its own store and clears the pointer before that local
// store is destroyed.
TEST(DesktopIdentity, ARandomIdOfThisInstallationKeptInTheStore) {
    engine::KeyValueStore store;
    engine::KeyValueStore::SetCurrent(&store);
    engine::DesktopIdentity provider;
    std::vector<engine::PlayerIdentity> got;
    auto signIn = [&](bool prompt) {
        provider.SignIn(prompt, [&](engine::PlayerIdentity id) { got.push_back(id); });
        // The answer is delivered through the main thread's queue; draining it here means each
        // call has added its entry to got before the checks read it.
        engine::MainThread::Drain();
    };
    signIn(false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);  // a sign-in that may not ask makes nothing
    signIn(true);
    ASSERT_TRUE(got[1].ok);
    // 128 bits written as hex digits, four bits each, make 32 characters.
    EXPECT_EQ(got[1].playerId.size(), 32u);
    EXPECT_EQ(got[1].playerId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(got[1].playerId, got[1].authCode);
    const char* user = std::getenv("USER");
    // An empty name has to be skipped too, because find("") returns 0 rather than npos and the
    // check would fail.
    if (user && *user) {
        EXPECT_EQ(got[1].playerId.find(user), std::string::npos);
    }
    // Once an identity is stored, a sign-in that may not prompt succeeds and gives back the same
    // pair.
    signIn(false);
    EXPECT_EQ(got[2].playerId, got[1].playerId);
    EXPECT_EQ(got[2].authCode, got[1].authCode);
    EXPECT_NE(engine::DesktopIdentity::RandomHex128(), engine::DesktopIdentity::RandomHex128());
    engine::KeyValueStore::SetCurrent(nullptr);
}

}  // namespace

namespace {

// Sign-in, score and server time are held in static members, which clearing the store alone would
// not reset. The test fills them first, so that finding them empty afterwards proves the wipe.
TEST_F(SignIn, AWipeForgetsTheSignInTheTablesTheScoreAndTheAvatar) {
    server.accounts["p1"].password = "secret";
    server.accounts["p1"].vars["score 769"] = "900";
    identity.Set("p1", "secret");
    store->SetString("PlayerNickname", "Nadia");
    store->SetInt("pickedAvatar", 4);
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    ASSERT_TRUE(ServerController::authResault);
    ASSERT_EQ(Rows("Daily").size(), 1u);
    // Set by hand, as no game is played here; the wipe must bring it back to 0.
    DailyTournaments::Score = 640;
    menu->ResetGame();
    Frame();
    EXPECT_FALSE(ServerController::authResault);
    EXPECT_TRUE(LoadFirebase::UserId.empty());
    EXPECT_EQ(DailyTournaments::Score, 0);
    EXPECT_FALSE(DailyTournaments::restored);
    EXPECT_EQ(ServerController::dateTime, engine::DateTime::Min());
    EXPECT_TRUE(Rows("Daily").empty());
    // Checks the note's own flag, which holds whether or not the tab around it is showing after
    // the wipe.
    EXPECT_TRUE(View("Daily")->Find("Status/NotLoaded")->ActiveSelf());
    EXPECT_EQ(TextOf("TournamentsTab/Player/Nickname"), "Guest");
    // The stored choice was 4, so the first preset shows that the picture was redrawn and not just
    // the setting removed.
    EXPECT_EQ(Find("TournamentsTab/Player/Avatar/Picture")->GetImage()->Sprite(), AvatarPresets()[0]);
}

}  // namespace
