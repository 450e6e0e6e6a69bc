// The board's remote settings: mistake limits, start hints and the first game.
#include "BoardTestSupport.h"
#include "platform/RemoteConfigService.h"
#include "services/DefaultValues.h"

using namespace boardtest;

using RemoteSettings = Game;

TEST_F(RemoteSettings, MistakeLimitIsReadOnceForTheDifficultyOfTheStart) {
    remote.SetActive("max_fails_hard", "3");
    remote.SetActive("max_fails_easy", "5");
    MarkFirstRunDone();
    GameManager::SetGameMode(2);
    Boot();
    EXPECT_EQ(ErrorSettings::instance->maxError, 3);
    StartGame(2);
    EXPECT_EQ(ErrorSettings::MaxError, 3);
    int visible = 0;
    for (auto* slot : ErrorSettings::instance->_lifes) visible += slot->ActiveSelf();
    EXPECT_EQ(visible, 3);
    // An Easy game later in the same run keeps Hard's limit.
    StartGame(0);
    EXPECT_EQ(ErrorSettings::MaxError, 3);
    // The next run reads Easy's.
    Boot();
    EXPECT_EQ(ErrorSettings::instance->maxError, 5);
}

TEST_F(RemoteSettings, OfflineRunUsesTheBuiltInLimit) {
    remote.SetActive("max_fails_medium", "4");
    offlineRun = true;
    MarkFirstRunDone();
    GameManager::SetGameMode(1);
    Boot();
    EXPECT_EQ(ErrorSettings::instance->maxError, 1);
    EXPECT_TRUE(log.Contains("Remote config error. offline"));
}

TEST_F(RemoteSettings, EachNewGameGetsTheHintCounterOfItsDifficulty) {
    remote.SetActive("helps_easy", "1");
    remote.SetActive("helps_medium", "2");
    remote.SetActive("helps_hard", "3.9");  // truncated
    remote.SetActive("helps_expert", "abc");  // falls back to 0
    MarkFirstRunDone();
    Boot();
    struct Case {
        int mode, hints;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (auto& c : cases) {
        StartGame(c.mode);
        EXPECT_EQ(GameManager::Hints(), c.hints) << c.mode;
    }
    // A difficulty outside 1..3 takes Easy's count.
    GameManager::SetGameMode(7);
    ErrorSettings::instance->UpdateStartHelps();
    EXPECT_EQ(GameManager::Hints(), 1);
}

TEST_F(RemoteSettings, FirstGameGetsItsOwnHintsOrAHalfFilledBoard) {
    remote.SetActive("hint_first_game", "12");
    Boot();
    TapNode("HowToPlaySecond/Skip");  // the first start's tutorial
    EXPECT_EQ(GameManager::Hints(), 12);
    int open = 0;
    for (Block* b : sm->blocks) open += b->num == 0;

    // With "half_first_level" the first board comes with its top and bottom filled in.
    FreshStore();
    remote.SetActive("half_first_level", "true");
    Boot();
    TapNode("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    for (int i = 0; i < 81; ++i) {
        if (i <= 24 || i >= 56) {
            ASSERT_EQ(Cell(i)->num, Cell(i)->andNum) << i;
        }
    }
    int openNow = 0;
    for (Block* b : sm->blocks) openNow += b->num == 0;
    EXPECT_LT(openNow, open);
    EXPECT_EQ(GameManager::Hints(), 1);
    EXPECT_EQ(sm->CurrentSelectedIndex(), 56);
    EXPECT_FALSE(GameManager::IsGamePause());
}
