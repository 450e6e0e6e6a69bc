// The language: the device's at first start, the player's choice afterwards, every text at once.
#include "menus/MenuTestSupport.h"
#include "services/Language.h"

using namespace menutest;

namespace {

class Languages : public Menus {
protected:
    // The tests call this before Start, because the device's language counts only while no valid
    // choice is stored.
    void OnDevice(const char* code, const char* name) { device.language = {code, name}; }
    std::string Locale() { return engine::Localization::Current().SelectedLocale(); }
};

}  // namespace

// Every case begins with FreshStore. Otherwise the index stored by the Russian case, 1, would win
// over the English device of the next one. German has no locale here, so it ends at English, index
// 0.
TEST_F(Languages, TheFirstStartFollowsTheDeviceAndStoresIt) {
    struct Case {
        const char* code;
        const char* name;
        const char* locale;
        int stored;
    } cases[] = {{"ru", "Russian", "ru", 1}, {"en", "English", "en", 0}, {"de", "German", "en", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FreshStore();
        MarkFirstRunDone();
        OnDevice(c.code, c.name);
        Start();
        EXPECT_EQ(Locale(), c.locale);
        // The fallback -1 is no case's index, so a key that was never written fails here instead
        // of passing as English, which is 0.
        EXPECT_EQ(store->GetInt("Language", -1), c.stored);
        EXPECT_TRUE(log.Contains(c.name)) << "the system's language is logged";
    }
}

// The device stays Russian through all three starts. English at the second start can therefore
// come only from the stored index 0.
TEST_F(Languages, ThePlayersChoiceWinsOverTheDeviceAtEveryLaterStart) {
    OnDevice("ru", "Russian");
    MarkFirstRunDone();
    Start();
    ASSERT_EQ(Locale(), "ru");
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Cards/Language/Rows/Selector");
    Press("SettingsPanel/Body/Cards/Language/Rows/List/Option0");
    EXPECT_EQ(Locale(), "en");
    EXPECT_EQ(store->GetInt("Language"), 0);
    EXPECT_TRUE(log.Contains("Change language in Russian (ru)"));
    EXPECT_TRUE(log.Contains("Change language on English (en)"));
    // This start keeps the store of the first, unlike the loop above that empties it each time.
    Start();
    EXPECT_EQ(Locale(), "en");
    // An index the locales no longer have falls back to the device's rule.
    store->SetInt("Language", 7);
    Start();
    EXPECT_EQ(Locale(), "ru");
    // The fallback is not silent: the error line carries the index that was refused.
    EXPECT_TRUE(log.ContainsError("stored index 7"));
}

TEST_F(Languages, TheListOpensAndClosesWithItsArrow) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    // Both pointers are kept across the two presses, so the list has to open and close within the
    // existing nodes. Rebuilding the panel would leave them pointing at old ones.
    engine::Node* arrow = Find("SettingsPanel/Body/Cards/Language/Rows/Selector/Arrow");
    engine::Node* card = Find("SettingsPanel/Body/Cards/Language");
    // The closed height is taken before the first press. It serves as the baseline for the growth
    // and for the return to the same size.
    float shut = card->Size().y;
    EXPECT_FALSE(Shown("SettingsPanel/Body/Cards/Language/Rows/List"));
    EXPECT_EQ(arrow->Rotation(), 90);
    EXPECT_EQ(TextOf("SettingsPanel/Body/Cards/Language/Rows/Selector/Current"), "English");
    Press("SettingsPanel/Body/Cards/Language/Rows/Selector");
    EXPECT_TRUE(Shown("SettingsPanel/Body/Cards/Language/Rows/List"));
    EXPECT_EQ(arrow->Rotation(), 270);
    EXPECT_GT(card->Size().y, shut) << "the card grows by the list";
    EXPECT_EQ(TextOf("SettingsPanel/Body/Cards/Language/Rows/List/Option1/Text"), "Русский");
    Press("SettingsPanel/Body/Cards/Language/Rows/Selector");
    EXPECT_FALSE(Shown("SettingsPanel/Body/Cards/Language/Rows/List"));
    EXPECT_EQ(arrow->Rotation(), 90);
    // The height must come back exactly, so that repeated opening cannot let the card creep
    // larger.
    EXPECT_EQ(card->Size().y, shut);
}

// A game is running and paused before the switch, so the top bar, the lives, the tools and the
// menu already hold English texts. The change has to rewrite them where they stand, not only when
// they are next built.
TEST_F(Languages, EveryTextChangesAtOnce) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Cards/Language/Rows/Selector");
    Press("SettingsPanel/Body/Cards/Language/Rows/List/Option1");
    EXPECT_EQ(TextOf("SettingsPanel/TitleBar/Title"), "Настройки");
    EXPECT_EQ(TextOf("SettingsPanel/Body/Cards/Language/Rows/Selector/Current"), "Русский");
    // Texts put together in code as well as labels of a key.
    EXPECT_EQ(TextOf("TopBar/Mode"), "Лёгкий");
    EXPECT_EQ(TextOf("Lives/MistakesText"), "Ошибки: 0/1");
    EXPECT_EQ(TextOf("Tools/Pencil/Badge"), "Выкл");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with the mode. What follows the dash is left open.
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/Continue/Mode").rfind("Лёгкий - ", 0), 0u);
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/PlayerCard/LevelBarHolder/LevelBar/Level"), "Уровень 0");
    Press("SettingsPanel/TitleBar/Back");
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/Content/Difficulties/StartEasy/Exp"), "+200 ОП");
    // The quit toast too, from the home screen.
    menu->CloseNewMenu();
    Frame();
    Key(engine::Key::Escape);
    bool toast = false;
    // The toast is looked up by its text among all nodes of the overlay. Nodes without a text give
    // null, hence the check before Value.
    engine->Overlay().ForEachDescendant([&](engine::Node* n) {
        toast = toast || (n->GetText() && n->GetText()->Value() == "Нажмите Esc ещё раз, чтобы выйти");
    });
    EXPECT_TRUE(toast);
}

TEST_F(Languages, ALanguageGivenForTheRunIsNotStored) {
    MarkFirstRunDone();
    // The stored index 0 and the forced index 1 differ on purpose, so each check below shows which
    // of the two was used.
    store->SetInt("Language", 0);
    NewRun();
    Language::forcedIndex = 1;  // as --lang ru sets it before the home scene is built
    // The scene is built directly instead of through Start, which leaves room to set the forced
    // index between the new run and the build.
    BuildHomeScene(engine->Root(), LaunchOptions{});
    engine->RunFor(0.5);
    EXPECT_EQ(Locale(), "ru");
    // This reports the language in force, 1, while the store still holds the player's 0.
    EXPECT_EQ(Language::numberOfTheLanguage(), 1);
    EXPECT_EQ(store->GetInt("Language"), 0);
    Language::instance->ChangeLanguage(0);  // the player's own pick replaces it
    // The value -1 means that no language is forced. If the index stayed at 1, the forced language
    // would still stand beside the player's pick.
    EXPECT_EQ(Language::forcedIndex, -1);
    EXPECT_EQ(Locale(), "en");
}
