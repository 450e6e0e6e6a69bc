#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Sequence.h"

namespace engine {
class Node;
}

// The language of every text: the device's at first start, the player's choice afterwards, and
// the language list of the settings page that makes the choice. What puts a text together in code
// follows the locale itself (Localization::LocaleChanged).
class Language : public engine::Behaviour {
public:
    static inline Language* instance = nullptr;

    // "Language": the stored index of the chosen locale. Without one, or with one that names no
    // locale any more, 1 (Russian) on a Russian system and 0 on any other.
    static int numberOfTheLanguage();
    static void SetnumberOfTheLanguage(int index);
    // A language for this run only (--lang), in place of the stored one; -1 for none. The
    // player's own pick in the list replaces it.
    static inline int forcedIndex = -1;

    // The language list of the settings page.
    struct Screen {
        engine::Node* listPanel = nullptr;
        engine::Node* checkMark = nullptr;
        std::vector<engine::Node*> optionTexts;  // one per locale, in the locales' order
        engine::Node* currentText = nullptr;
    };
    explicit Language(Screen screen);

    engine::Node* listPanel = nullptr;
    engine::Node* _checkMark = nullptr;
    std::vector<engine::Node*> _textDropdownLanguage;
    engine::Node* _currentTextDropdownLanguage = nullptr;

    void ChangeLanguage(int i);
    void MyDropdown(bool isOn);
    bool IsOpen() const;
    // Selects the locale of numberOfTheLanguage once the string tables are ready.
    static engine::Sequence setLanguage();

    ~Language() override;
    void Awake() override;

private:
    void Select(int i);
};

// The settings card with the language selector and its list; the card joins `parent`'s column.
Language* BuildLanguageSelector(engine::Node* parent);
