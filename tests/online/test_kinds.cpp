// The table of tournament kinds, as the results, the tab and the server client go through it.
#include "OnlineTestSupport.h"
#include "online/TournamentKinds.h"
#include "online/TournamentResults.h"

using namespace onlinetest;

namespace {

class Kinds : public Online {};

// A result kept by an earlier version for a kind this one no longer has could never be sent, and
// would hold back every result behind it.
TEST_F(Kinds, AResultOfAnUnknownKindIsDroppedAndTheNextIsSent) {
    server.accounts["me"].password = "secret";
    identity.Set("me", "secret");
    MarkFirstRunDone();
    ASSERT_EQ(tournament::RulesOf(7), nullptr);
    store->SetString(TournamentResults::kKey,
                     engine::EncodeRecord(TournamentResultList{{{7, 769, 1, 555, 0}, {1, 769, 1, 640, 0}}}));
    Start();
    engine->RunFor(1);
    EXPECT_EQ(server.Var("me", "score 769"), "640");
    EXPECT_TRUE(TournamentResults::Pending().empty());
    EXPECT_TRUE(log.ContainsError("unknown kind 7"));
}

// The tab follows the table: a control and a view per kind, in the order of the kinds, each
// switching to its own list.
TEST_F(Kinds, TheTabHasAControlAndAViewPerKindInOrder) {
    MarkFirstRunDone();
    Start();
    OpenTournaments();
    const auto& kinds = tournament::Kinds();
    ASSERT_GE(kinds.size(), 2u);
    engine::Node* lists = Tab()->Find("Lists");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        if (i > 0) {
            EXPECT_LT(kinds[i - 1].kind, kinds[i].kind);
        }
        engine::Node* control = lists->Find(kinds[i].name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Find("Text")->GetText()->Value(), kit::T(kinds[i].caption));
        Press("TournamentsTab/Lists/" + kinds[i].name);
        engine->RunFor(0.1);
        EXPECT_EQ(ServerController::listOpen, int(i));
        for (const auto& other : kinds) EXPECT_EQ(View(other.name.c_str())->ActiveInHierarchy(), other.kind == kinds[i].kind);
        EXPECT_EQ(TournamentView::Of(kinds[i].kind)->node(), View(kinds[i].name.c_str()));
    }
}

}  // namespace
