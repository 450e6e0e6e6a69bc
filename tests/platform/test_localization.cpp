/*
 * Exercises the string tables behind the game's texts: loading them, looking keys up, falling
 * back, changing the locale and telling listeners. The tests share the one object that
 * Localization::Current() returns, so the fixture resets it around each of them. Tests that call
 * Load first point Resources at a folder holding strings, while the others feed a small JSON table
 * straight to LoadTable. A LogCapture opened before the calls under test shows which of them
 * complain and which stay quiet.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Resources.h"

using engine::Localization;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { Localization::Current().Reset(); }
    void TearDown() override { Localization::Current().Reset(); }
};

}  // namespace

TEST_F(LocalizationTest, ShippedTablesLoadInBothLanguages) {
    engine::Resources::SetRoot(SUDOKU_ASSETS);
    Localization& l = Localization::Current();
    int initialised = 0;
    // Registered before Load, so the callback has to wait: the count stays 0 until the tables are
    // in, then becomes 1.
    l.OnInitialized([&] { ++initialised; });
    EXPECT_FALSE(l.IsInitialized());
    engine::LogCapture log;
    ASSERT_TRUE(l.Load());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(l.IsInitialized());
    EXPECT_EQ(initialised, 1);
    l.OnInitialized([&] { ++initialised; });  // already initialised: at once
    EXPECT_EQ(initialised, 2);

    ASSERT_EQ(l.Locales(), (std::vector<std::string>{"en", "ru"}));
    EXPECT_EQ(l.SelectedLocale(), "en");
    // A key that is not found comes back as itself, so getting "Level" for "LeveL" shows that the
    // table was really read.
    EXPECT_EQ(l.Get("UI Text", "LeveL"), "Level");
    // Index 1 is "ru" in the locale order asserted above.
    ASSERT_TRUE(l.SelectLocaleAt(1));
    EXPECT_EQ(l.Get("UI Text", "Easy"), "Лёгкий");
    EXPECT_EQ(l.Get("UI Text", "Expert"), "Эксперт");
    EXPECT_EQ(l.Get("UI Text", "LeveL"), "Уровень");
    EXPECT_EQ(Localization::LocaleName(l.SelectedLocale()), "Russian (ru)");
}

TEST_F(LocalizationTest, FallsBackToEnglishThenToTheKeyLoggingOnce) {
    Localization& l = Localization::Current();
    ASSERT_TRUE(l.LoadTable("UI Text", R"({"locales":["en","ru"],"entries":{
        "Both": {"en": "Both", "ru": "Оба"},
        "OnlyEnglish": {"en": "Only English"},
        "EmptyRussian": {"en": "Empty", "ru": ""}}})"));
    ASSERT_TRUE(l.SelectLocale("ru"));
    engine::LogCapture log;
    EXPECT_EQ(l.Get("UI Text", "Both"), "Оба");
    EXPECT_EQ(l.Get("UI Text", "OnlyEnglish"), "Only English");
    EXPECT_EQ(l.Get("UI Text", "EmptyRussian"), "Empty");
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(l.Get("UI Text", "Nowhere"), "Nowhere");
    EXPECT_EQ(l.Get("UI Text", "Nowhere"), "Nowhere");
    // "Both" exists in "UI Text", where Russian would give "Оба"; the unknown table yields the
    // bare key instead.
    EXPECT_EQ(l.Get("No such table", "Both"), "Both");
    // Three failed lookups leave two lines, because the repeated "Nowhere" is reported once.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.ContainsError("Nowhere"));
    EXPECT_TRUE(log.ContainsError("No such table"));
}

TEST_F(LocalizationTest, LocaleChangeIsSignalledOnlyForRealChanges) {
    Localization& l = Localization::Current();
    ASSERT_TRUE(l.LoadTable("UI Text", R"({"locales":["en","ru"],"entries":{}})"));
    std::vector<std::string> seen;
    // The callback reads the locale itself, so the list also proves that the new locale is in
    // place before listeners run.
    int id = l.OnLocaleChanged([&] { seen.push_back(l.SelectedLocale()); });
    engine::LogCapture log;
    EXPECT_TRUE(l.SelectLocale("ru"));
    // Choosing the current locale again succeeds but signals nothing; the unknown "de" and the
    // index 2, one past the end, fail and leave "ru" selected.
    EXPECT_TRUE(l.SelectLocale("ru"));
    EXPECT_FALSE(l.SelectLocale("de"));
    EXPECT_FALSE(l.SelectLocaleAt(2));
    EXPECT_EQ(l.SelectedLocale(), "ru");
    EXPECT_TRUE(l.SelectLocaleAt(0));
    l.RemoveListener(id);
    EXPECT_TRUE(l.SelectLocale("ru"));
    EXPECT_EQ(seen, (std::vector<std::string>{"ru", "en"}));
}

// Texts put together in code hear of a change after the labels of keys show it, so they may read
// them; and only while their subscription lives.
TEST_F(LocalizationTest, CodeTextsHearOfARealChangeAfterTheLabels) {
    Localization& l = Localization::Current();
    ASSERT_TRUE(l.LoadTable("UI Text", R"({"locales":["en","ru"],"entries":{}})"));
    std::vector<std::string> heard;
    int id = l.OnLocaleChanged([&] { heard.push_back("label " + l.SelectedLocale()); });
    {
        // The subscription ends with this block, so the later switch to "en" reaches only the
        // label listener.
        engine::Subscription code = l.LocaleChanged().Subscribe([&] { heard.push_back("code " + l.SelectedLocale()); });
        EXPECT_TRUE(l.SelectLocale("ru"));
        EXPECT_TRUE(l.SelectLocale("ru"));
    }
    EXPECT_TRUE(l.SelectLocale("en"));
    l.RemoveListener(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"label ru", "code ru", "label en"}));
}

TEST_F(LocalizationTest, BrokenTableIsRefused) {
    engine::LogCapture log;
    // The JSON stops after the colon, so it cannot be parsed.
    EXPECT_FALSE(Localization::Current().LoadTable("UI Text", "{\"entries\":"));
    EXPECT_TRUE(log.ContainsError("UI Text"));
}

TEST_F(LocalizationTest, AFeaturesOwnFileJoinsItsTable) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("strings-" + std::to_string(::getpid()));
    fs::create_directories(root / "strings" / "UI Text");
    auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
    write(root / "strings" / "UI Text.json", R"({"locales":["en","ru"],"entries":{"Easy":{"en":"Easy","ru":"Лёгкий"}}})");
    write(root / "strings" / "UI Text" / "rewards.json", R"({"entries":{"Gift":{"en":"Gift","ru":"Подарок"}}})");
    // Defines "Easy" a second time, after "UI Text.json", to provoke the error expected below.
    write(root / "strings" / "UI Text" / "online.json", R"({"entries":{"Easy":{"en":"Simple"}}})");
    write(root / "strings" / "Collections and stickers.json", R"({"locales":["en"],"entries":{}})");
    engine::Resources::SetRoot(root.string());
    engine::LogCapture log;
    Localization& l = Localization::Current();
    ASSERT_TRUE(l.Load());
    ASSERT_TRUE(l.SelectLocale("ru"));
    EXPECT_EQ(l.Get("UI Text", "Gift"), "Подарок");
    EXPECT_TRUE(log.ContainsError("defines \"Easy\" twice")) << "one key in two files is a mistake worth a line";
    // The fixture does not reset the resource root, so it is put back before the temporary folder
    // goes.
    engine::Resources::SetRoot(SUDOKU_ASSETS);
    fs::remove_all(root);
}
