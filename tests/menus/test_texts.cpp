// Every text the menu and progress screens show comes from the string table in both languages.
#include <set>

#include "MenuTestSupport.h"
#include "platform/Json.h"
#include "platform/Resources.h"

using namespace menutest;

TEST_F(Menus, EveryScreenTextHasAnEnglishAndARussianEntry) {
    MarkFirstRunDone();
    Start();
    // The main table and each feature's file beside it.
    std::vector<engine::Json> tables;
    // The main table goes first, so a key that also stands in a feature's file is answered from
    // the main one.
    std::vector<std::string> files{"strings/UI Text.json"};
    for (const auto& f : engine::Resources::ListFolder("strings/UI Text")) files.push_back("strings/UI Text/" + f);
    for (const auto& f : files) {
        auto table = engine::ParseJson(*engine::Resources::ReadText(f));
        ASSERT_TRUE(table && table->Find("entries")) << f;
        tables.push_back(*table->Find("entries"));
    }
    // Returns a pointer into `tables`, so the vector must be complete before the first lookup:
    // growing it later could move the entries.
    auto find = [&](const std::string& key) -> const engine::Json* {
        for (const auto& entries : tables)
            if (const engine::Json* e = entries.Find(key)) return e;
        return nullptr;
    };
    std::set<std::string> keys;
    // Walking the built scene picks up the keys of its labels without a list here; the set folds a
    // key shared by several labels into one check.
    engine->Root().ForEachDescendant([&](engine::Node* n) {
        if (auto* t = n->GetBehaviour<kit::LocalizedText>()) keys.insert(t->Key());
    });
    // The texts that code writes from the table rather than a label's own entry.
    for (const char* k : {"LeveL", "Start new game", "All progress will be removed", "Opens at level", "Easy", "Medium",
                          "Hard", "Expert", "Achievements earned", "Progress cannot be saved", "Levels cannot be read",
                          "Play another difficulty", "No level can be read"})
        keys.insert(k);
    // Only thirteen keys are added by hand, so passing sixty proves that the walk found labels and
    // the loop below is not checking next to nothing.
    EXPECT_GT(keys.size(), 60u);
    for (const auto& key : keys) {
        const engine::Json* entry = find(key);
        // A missing key ends the test here, because the next lines read through the pointer.
        ASSERT_TRUE(entry) << key;
        for (const char* locale : {"en", "ru"}) {
            const engine::Json* text = entry->Find(locale);
            EXPECT_TRUE(text && !text->AsString().empty()) << key << " " << locale;
        }
    }
    EXPECT_FALSE(log.ContainsError("Missing localized text"));
}

TEST_F(Menus, AChangeOfLanguageRewritesTheShownTexts) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Frame();
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/NewGame/Text"), "New game");
    engine::Localization::Current().SelectLocale("ru");
    // No frame runs after the switch, so the labels must already hold the new words.
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/NewGame/Text"), "Новая игра");
    EXPECT_EQ(TextOf("MenuDialog/NavBar/Tab2/Text"), "Турниры");
}
