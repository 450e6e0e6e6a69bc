// Tokens and variables run out on the server clock; the tests step a manual clock.
#include "ServerTestSupport.h"

namespace servertest {
namespace {

// Checks the exact second at which tokens and variables end, and that purging removes their rows.
// Nothing waits in real time: the server reads the fixture's clock_, and Advance adds seconds to
// it, so the steps within a test add up and their order matters.
class Expiry : public ServerTest {};

TEST_P(Expiry, TokensLastThirtyDays) {
    const std::string token = SignUp("g1", "1");
    // The lifetime is 2592000 s: the token works at 2591999 and is refused at 2592000, so the end
    // itself is already outside.
    clock_.Advance(30 * 86400 - 1);
    EXPECT_EQ(Call(kDate, "", token).status, 200);
    clock_.Advance(1);
    const Answer expired = Call(kDate, "", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json["result"], false);
    EXPECT_EQ(expired.headers.find("WWW-Authenticate")->second, "Bearer");
    // Every authenticated path refuses it alike.
    for (const std::string& path : {kGet, kSet, kChange, kList}) EXPECT_EQ(Call(path, "", token).status, 401) << path;
    // A new log-in gives a working one.
    EXPECT_EQ(Call(kDate, "", SignUp("g1", "1")).status, 200);
}

TEST_P(Expiry, VariablesLiveTheirLifetimeInDays) {
    const std::string token = SignUp("g1", "1");
    const std::string other = SignUp("g2", "2");
    Set(token, "score 769", 42, 60);
    Set(other, "score 769", 7, 2);
    clock_.Advance(2 * 86400 - 1);
    EXPECT_EQ(List(token, {"score 769"}).json["items"].size(), 2u);
    clock_.Advance(1);
    EXPECT_EQ(Call(kGet, "name=score+769", other).status, 404);
    EXPECT_EQ(List(token, {"score 769"}).json["items"].size(), 1u);

    // Tokens last 30 days, so the players log in again on the way.
    clock_.Advance(29 * 86400);
    // This is day 31, past the first tokens' 30 days. The next step stops one second before day
    // 60, when the new tokens are 29 days old and the value 42 is in its last second.
    const std::string later = SignUp("g1", "1");
    const std::string otherLater = SignUp("g2", "2");
    clock_.Advance(29 * 86400 - 1);
    EXPECT_EQ(Call(kGet, "name=score+769", later).json["value"], "42");
    // A rewrite starts the lifetime again.
    Set(otherLater, "score 769", 8, 1);
    clock_.Advance(1);
    EXPECT_EQ(Call(kGet, "name=score+769", later).status, 404);
    EXPECT_EQ(Call(kGet, "name=score+769", otherLater).json["value"], "8");
}

TEST_P(Expiry, PurgeDeletesWhatExpired) {
    const std::string token = SignUp("g1", "1");
    Set(token, "short lived", 1, 1);
    Set(token, "long lived", 2, 60);
    clock_.Advance(86400);
    server_->Service().Purge();
    const std::string rows = db_->DumpAll();
    EXPECT_EQ(rows.find("short lived"), std::string::npos);
    EXPECT_NE(rows.find("long lived"), std::string::npos);

    // Shows that the digest is visible in the dump while the token is valid; otherwise its absence
    // after day 31 would prove nothing.
    EXPECT_NE(rows.find(TokenDigest(token)), std::string::npos);
    clock_.Advance(30 * 86400);
    server_->Service().Purge();
    EXPECT_EQ(db_->DumpAll().find(TokenDigest(token)), std::string::npos);
}

TEST_P(Expiry, ADeletedTokenStopsWorkingWithinMinutes) {
    const std::string token = SignUp("g1", "1");
    ASSERT_EQ(Call(kDate, "", token).status, 200);
    db_->Exec("DELETE FROM tokens");
    // The token has almost 30 days left, so only the deleted row can explain the 401. The test
    // leaves open what happens before the 300 s are over.
    clock_.Advance(300);
    EXPECT_EQ(Call(kDate, "", token).status, 401);
}

INSTANTIATE_TEST_SUITE_P(Backends, Expiry, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace servertest
