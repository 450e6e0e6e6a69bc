/*
 * Checks how wins are recorded, how the record is turned into the texts of the statistics screen,
 * and how it is stored and read back. A test builds the screen, feeds wins to the record or writes
 * its fields directly, then opens or refreshes the screen and compares texts. The storage tests
 * put a value into the key-value store before building, because the record is read while the
 * screen is being built. They then look at the record, the store key and the dated backup key.
 */
#include "ProgressFixture.h"
#include "platform/Localization.h"
#include "progression/Achievements.h"
#include "progression/Statistics.h"
#include "progression/StatisticsScreen.h"

using engine::KeyValueStore;

namespace {

// One snapshot of the main texts, so that a single EXPECT_EQ compares them together. The stream
// operator lets a failed comparison print the texts instead of raw bytes.
struct Shown {
    std::string played, won, clean, ratio, best, average, series, bestSeries;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Shown& s) {
        return o << s.played << " " << s.won << " " << s.clean << " " << s.ratio << " " << s.best << " " << s.average
                 << " " << s.series << " " << s.bestSeries;
    }
};

// The values are matched to the fields of Shown by position alone, so the order here must follow
// the order of declaration there. All fields are strings, so the compiler would not notice a swap.
Shown Read(StatisticsScreen* s) {
    return {s->_gamesPlayed->Value(), s->_gamesWon->Value(), s->_gamesPlayedWithoutMistakes->Value(),
            s->_winLoss->Value(), s->_bestTime->Value(), s->_averageTime->Value(), s->_series->Value(),
            s->_bestSeries->Value()};
}

}  // namespace

class StatisticsTest : public ProgressTest {
protected:
    // Sets both pointers anew on each call. A test that calls Restart or FreshInstall has to build
    // again before it uses them.
    Statistics* Build() {
        stats = BuildStatisticsScreen(&Eng().Root(), &screen);
        Frame();
        return stats;
    }
    Statistics* stats = nullptr;
    StatisticsScreen* screen = nullptr;
};

TEST_F(StatisticsTest, FirstCleanWinOnAnEmptyRecord) {
    Build();
    // The second argument says whether a mistake was made, so false is a clean win. The fraction
    // of the time is dropped: 95.7 becomes 95, shown as 1 minute 35 seconds.
    stats->RecordWin(95.7f, false);
    const auto& d = stats->StatisticsData;
    EXPECT_EQ(d.Games, 1);
    EXPECT_EQ(d.Wons, 1);
    EXPECT_EQ(d.GamesWonWithoutMistakes, 1);
    EXPECT_EQ(d.Times, std::vector<int>{95});
    EXPECT_EQ(d.Series, 1);
    // Opening also refreshes the record: the best series reads "1" below although RecordWin leaves
    // BestSeries alone.
    screen->Open();
    EXPECT_EQ(Read(screen), (Shown{"1", "1", "1", "100%", "01 : 35", "01 : 35", "1", "1"}));
}

TEST_F(StatisticsTest, AWinWithAMistakeCountsEverythingButTheCleanWins) {
    Build();
    stats->RecordWin(300, false);
    stats->RecordWin(200.9f, true);
    const auto& d = stats->StatisticsData;
    EXPECT_EQ(d.Games, 2);
    EXPECT_EQ(d.Wons, 2);
    EXPECT_EQ(d.GamesWonWithoutMistakes, 1);
    EXPECT_EQ(d.Times, (std::vector<int>{300, 200}));
    EXPECT_EQ(d.Series, 2);
}

// Shares are wins * 100 / games, rounded to a whole number: 2 of 3 is 66.7 and shows 67%. Times
// are cut, not rounded: 100 and 101 average 100.5 and show 01 : 40. Russian texts put a no-break
// space before the percent sign and between groups of digits, so an ordinary space would not
// match.
TEST_F(StatisticsTest, RatioAndTimeTexts) {
    struct Case {
        int games, wons;
        std::vector<int> times;
        std::string locale, ratio, best, average;
    };
    // Whether a time is shown depends on the list of times, not on the number of games: {0} gives
    // 00 : 00, while an empty list keeps the dashes even after 8 games. Hours appear only when
    // needed, as 3725 = 3600 + 2 * 60 + 5 does.
    const std::vector<Case> cases = {
        {0, 0, {}, "en", "0%", "-- : --", "-- : --"},  // nothing played: the times keep what the screen shows
        {0, 0, {}, "ru", "0\u00A0%", "-- : --", "-- : --"},
        {4, 3, {100, 101}, "en", "75%", "01 : 40", "01 : 40"},
        {4, 3, {100, 101}, "ru", "75\u00A0%", "01 : 40", "01 : 40"},
        {3, 1, {3725}, "en", "33%", "01 : 02 : 05", "01 : 02 : 05"},  // hours kept, as on the board
        {2, 2, {59, 61}, "en", "100%", "00 : 59", "01 : 00"},
        {3, 2, {1, 2, 2}, "en", "67%", "00 : 01", "00 : 01"},  // 1.667 s
        {7, 7, {0}, "en", "100%", "00 : 00", "00 : 00"},
        // Halves round away from zero: 1/8 is 12.5%, 5/8 is 62.5%.
        {8, 1, {}, "en", "13%", "-- : --", "-- : --"},
        {8, 5, {}, "ru", "63\u00A0%", "-- : --", "-- : --"},
        // A stored record is only checked for its shape; a large share shows its group separators.
        {1, 12345, {}, "en", "1,234,500%", "-- : --", "-- : --"},
        {2, 24690, {}, "ru", "1\u00A0234\u00A0500\u00A0%", "-- : --", "-- : --"},
    };
    for (const auto& c : cases) {
        FreshInstall();
        engine::Localization::Current().SelectLocale(c.locale);
        Build();
        // Written straight into the record because RecordWin could not produce such cases, for
        // instance more wins than games.
        stats->StatisticsData.Games = c.games;
        stats->StatisticsData.Wons = c.wons;
        stats->StatisticsData.Times = c.times;
        screen->Open();
        EXPECT_EQ(screen->_winLoss->Value(), c.ratio) << c.games << "/" << c.wons;
        EXPECT_EQ(screen->_bestTime->Value(), c.best) << c.games << "/" << c.wons;
        EXPECT_EQ(screen->_averageTime->Value(), c.average) << c.games << "/" << c.wons;
    }
    // The last case leaves the locale at "ru".
    engine::Localization::Current().SelectLocale("en");
}

TEST_F(StatisticsTest, BestSeriesChangesOnlyWhenTheScreenIsRefreshed) {
    Build();
    stats->RecordWin(10, false);
    stats->RecordWin(10, false);
    EXPECT_EQ(stats->StatisticsData.BestSeries, 0);
    stats->UpdateStatistics();
    EXPECT_EQ(stats->StatisticsData.BestSeries, 2);
    EXPECT_EQ(screen->_bestSeries->Value(), "2");
    // A shorter current series must not lower the best one, which only ever takes a larger value.
    stats->StatisticsData.Series = 0;
    stats->UpdateStatistics();
    EXPECT_EQ(stats->StatisticsData.BestSeries, 2);
}

TEST_F(StatisticsTest, RecordSurvivesBackgroundAndRestart) {
    Build();
    stats->RecordWin(42, true);
    Eng().SetBackground(true);
    Eng().SetBackground(false);
    std::string saved = KeyValueStore::Current().GetString(Statistics::kKey);
    // The field name is part of the stored format; renaming it would lose the times of existing
    // records.
    EXPECT_NE(saved.find("\"Times\""), std::string::npos);

    Restart();  // the app goes away; the store stays
    Build();
    EXPECT_EQ(stats->StatisticsData.Games, 1);
    EXPECT_EQ(stats->StatisticsData.Times, std::vector<int>{42});
    EXPECT_EQ(stats->StatisticsData.GamesWonWithoutMistakes, 0);
}

TEST_F(StatisticsTest, AWinIsStoredAtOnceSoAKilledAppKeepsIt) {
    Build();
    stats->RecordWin(61, false);
    // Read with no move to the background in between, so only the write made by RecordWin itself
    // can supply the record.
    auto record = engine::DecodeRecord<StatisticsData>(KeyValueStore::Current().GetString(Statistics::kKey));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Wons, 1);
}

TEST_F(StatisticsTest, UndecodableRecordStartsAfreshAndKeepsTheOldValue) {
    // Stamped with the moment of the test's calendar.
    const std::string backupKey = std::string(Statistics::kBackupKey) + "-20240314-100000";
    // The large numbers are chosen around the limits of a 32-bit int. 4294967301 is 2^32 + 5 and
    // would turn into a believable 5 if merely cut to 32 bits; -2147483649 is one below the
    // smallest int.
    const std::vector<engine::StoreValue> bad = {
        std::string("{not json"), std::string("{\"Games\":\"many\"}"), std::string("[1,2]"), std::string(""),
        // Numbers that do not fit their field, and fractions where whole numbers belong.
        std::string("{\"Games\":3.9e94}"), std::string("{\"Wons\":1e308}"), std::string("{\"Series\":4294967301}"),
        std::string("{\"Games\":5.7}"), std::string("{\"Times\":[60,-2147483649]}"), std::string("{\"Times\":[60,1.5]}"),
        // Not text at all: kept as the int it is.
        42};
    for (const auto& value : bad) {
        // The variant's index tells the int from the texts. std::get would throw on the int, hence
        // the check first.
        SCOPED_TRACE(testing::PrintToString(value.index()) + " " +
                     (std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : ""));
        FreshInstall();
        KeyValueStore::Current().SetValue(Statistics::kKey, value);
        Build();
        EXPECT_EQ(stats->StatisticsData.Games, 0);
        EXPECT_EQ(stats->StatisticsData.Wons, 0);
        EXPECT_EQ(stats->StatisticsData.Series, 0);
        EXPECT_TRUE(stats->StatisticsData.Times.empty());
        // Compares the whole variant, so the backup must keep the type as well as the content.
        EXPECT_EQ(KeyValueStore::Current().GetValue(backupKey), value);
        stats->RecordWin(5, false);
        Eng().SetBackground(true);
        auto record = engine::DecodeRecord<StatisticsData>(KeyValueStore::Current().GetString(Statistics::kKey));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Games, 1);
        EXPECT_EQ(KeyValueStore::Current().GetValue(backupKey), value);  // never overwritten
    }
}

// Both failures happen at the same calendar moment, so the plain backup key is already taken the
// second time and the new value goes under the same key with "-2" added.
TEST_F(StatisticsTest, ASecondUndecodableRecordIsKeptBesideTheFirst) {
    const std::string backupKey = std::string(Statistics::kBackupKey) + "-20240314-100000";
    KeyValueStore::Current().SetString(Statistics::kKey, "{first");
    Build();
    Restart();
    KeyValueStore::Current().SetString(Statistics::kKey, "{second");
    Build();
    EXPECT_EQ(KeyValueStore::Current().GetString(backupKey), "{first");
    EXPECT_EQ(KeyValueStore::Current().GetString(backupKey + "-2"), "{second");
}

// An absent field and an unknown one still make a readable record, so no backup is written.
TEST_F(StatisticsTest, MissingFieldsKeepTheirDefaults) {
    KeyValueStore::Current().SetString(Statistics::kKey, "{\"Games\":3,\"Wons\":2,\"Extra\":true}");
    Build();
    EXPECT_EQ(stats->StatisticsData.Games, 3);
    EXPECT_EQ(stats->StatisticsData.Wons, 2);
    EXPECT_EQ(stats->StatisticsData.Series, 0);
    EXPECT_FALSE(KeyValueStore::Current().HasKey(std::string(Statistics::kBackupKey) + "-20240314-100000"));
}

TEST_F(StatisticsTest, CardsAndTheirRowsStandOneBelowTheOtherInsideThePage) {
    Build();
    screen->Open();
    Frame();
    std::vector<engine::Node*> cards;
    for (const char* name : {"Games", "Time", "Series"}) {
        engine::Node* card = screen->page->Find(name);
        ASSERT_TRUE(card) << name;
        cards.push_back(card);
        std::vector<engine::Node*> rows{card->Find("Header")};
        // Rows are numbered from 0 without gaps, and the first missing name ends the loop. The
        // check for three entries, header included, keeps a card without rows from passing.
        for (int i = 0; engine::Node* row = card->Find("Row" + std::to_string(i)); ++i) rows.push_back(row);
        EXPECT_GE(rows.size(), 3u) << name;
        ExpectStacked(rows, card->WorldRect());
    }
    ExpectStacked(cards, screen->page->WorldRect());
}

TEST_F(StatisticsTest, EachDifficultyShowsItsWinsAndItsOwnBestTime) {
    Build();
    Achievements::EasyGameComplete = 5;
    Achievements::HardGameComplete = 1;
    // Win counts come from the counters of Achievements, best times from the store. 287.9 is cut
    // to 287, which is 4 * 60 + 47. The second difficulty has no stored time and shows dashes,
    // just like the negative one.
    KeyValueStore::Current().SetFloat("HighScoreEasy", 287.9f);
    KeyValueStore::Current().SetFloat("HighScoreHard", 3725);
    KeyValueStore::Current().SetFloat("HighScoreExpert", -4);  // no solving time: none yet
    screen->Open();
    std::vector<std::string> wins, best;
    for (int mode = 0; mode < 4; ++mode) {
        wins.push_back(screen->_winsByDifficulty[mode]->Value());
        best.push_back(screen->_bestByDifficulty[mode]->Value());
    }
    EXPECT_EQ(wins, (std::vector<std::string>{"5", "0", "1", "0"}));
    EXPECT_EQ(best, (std::vector<std::string>{"04 : 47", "-- : --", "01 : 02 : 05", "-- : --"}));
}
