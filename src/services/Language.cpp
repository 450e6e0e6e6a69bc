/*
 * Decides which locale the texts use, remembers the player's choice and builds the settings card
 * that changes it. A language is an index into the locale list throughout, and the option rows are
 * built in that same order, so a row's position is the value that gets stored. A click on a row
 * goes through ChangeLanguage, which stores the index, and Select, which switches the locale and
 * copies the row's name into the selector.
 */
#include "services/Language.h"

#include <iterator>

#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/StateRegistry.h"
#include "ui/ScreenKit.h"

using engine::Node;

namespace {

const engine::RegisterReset kForced{"Language forced", [] { Language::forcedIndex = -1; }, engine::StateKind::Run};

engine::Localization& Texts() { return engine::Localization::Current(); }

int LocaleCount() { return static_cast<int>(Texts().Locales().size()); }

// The rule for a device with no choice stored: entry 1 of the locales is Russian.
int SystemIndex() { return engine::DeviceInfo::Current().SystemLanguageCode() == "ru" ? 1 : 0; }

// Each language is listed under its own name, whatever the language of the rest of the screen.
std::string OwnName(const std::string& code) {
    if (code == "en") return "English";
    if (code == "ru") return "Русский";
    return engine::Localization::LocaleName(code);
}

}  // namespace

// Tries the forced index, then the stored one, then the system's, checking each against the number
// of locales. With two locales and a stored 5, the error is logged and a Russian system gets 1.
int Language::numberOfTheLanguage() {
    if (forcedIndex >= 0 && forcedIndex < LocaleCount()) return forcedIndex;
    auto& store = engine::KeyValueStore::Current();
    if (store.HasKey("Language")) {
        int stored = store.GetInt("Language", 0);
        if (stored >= 0 && stored < LocaleCount()) return stored;
        engine::Log::Error("Language: stored index " + std::to_string(stored) + " names no locale; using the system's");
    }
    // With a single locale, a Russian system's index 1 is out of range and 0 is used.
    return SystemIndex() < LocaleCount() ? SystemIndex() : 0;
}

void Language::SetnumberOfTheLanguage(int index) { engine::KeyValueStore::Current().SetInt("Language", index); }

Language::Language(Screen screen)
    : listPanel(screen.listPanel),
      _checkMark(screen.checkMark),
      _textDropdownLanguage(std::move(screen.optionTexts)),
      _currentTextDropdownLanguage(screen.currentText) {}

Language::~Language() {
    if (instance == this) instance = nullptr;
}

// Without a forced language this goes through ChangeLanguage, which also stores the index. The
// system's language is therefore written down at the first start, and a later change of the system
// language does not alter it.
void Language::Awake() {
    engine::Log::Info(engine::DeviceInfo::Current().SystemLanguage());
    instance = this;
    // A language given for this run is shown without becoming the player's choice.
    if (forcedIndex >= 0 && forcedIndex < LocaleCount()) Select(forcedIndex);
    else ChangeLanguage(numberOfTheLanguage());
}

void Language::ChangeLanguage(int i) {
    if (i < 0 || i >= LocaleCount()) {
        engine::Log::Error("Language: no locale at index " + std::to_string(i));
        return;
    }
    // Must be cleared before numberOfTheLanguage is asked below; a forced index takes precedence
    // there, and the new pick would be stored but not selected.
    forcedIndex = -1;
    SetnumberOfTheLanguage(i);
    // Logged before Select so that it names the language being left; the line after Select names
    // the new one.
    engine::Log::Info("Change language in " + engine::Localization::LocaleName(Texts().SelectedLocale()));
    Select(numberOfTheLanguage());
    engine::Log::Info("Change language on " + engine::Localization::LocaleName(Texts().SelectedLocale()));
}

// Expects an index its callers have already checked against the locales. The selector's label is a
// copy of the option's text, so it is left unchanged when there is no option for the index.
void Language::Select(int i) {
    Texts().SelectLocaleAt(i);
    if (_currentTextDropdownLanguage && i < static_cast<int>(_textDropdownLanguage.size()))
        if (auto* shown = _currentTextDropdownLanguage->GetText(); shown && _textDropdownLanguage[i]->GetText())
            shown->SetText(_textDropdownLanguage[i]->GetText()->Value());
}

// Changes only the list's visibility and the arrow. The card's height is not touched, so the click
// handlers resize it afterwards.
void Language::MyDropdown(bool isOn) {
    if (listPanel) listPanel->SetActive(isOn);
    if (_checkMark) _checkMark->SetRotation(isOn ? 270.0f : 90.0f);
}

bool Language::IsOpen() const { return listPanel && listPanel->ActiveSelf(); }

// Selecting waits until localization is initialized. This only switches the locale; the selector's
// label is left to Select.
engine::Sequence Language::setLanguage() {
    co_await engine::WaitUntil{[] { return Texts().IsInitialized(); }};
    Texts().SelectLocaleAt(numberOfTheLanguage());
}

Language* BuildLanguageSelector(Node* parent) {
    using engine::Align;
    using engine::Anchors;
    // The 50 added to kRow is the column's top and bottom padding of 25 each. With two locales the
    // card is 180 high when shut and 130 + 240 + 50 = 420 when open.
    constexpr float kRow = 130, kOption = 120, kInset = 40;
    const auto& codes = Texts().Locales();
    // The card grows by the list while it is open, pushing nothing: it is the page's last card.
    Node* card = kit::Box(parent, "Language", {0, 0, 0, kRow + 50}, kit::Role::Card, 48);
    Node* column = kit::Anchor(kit::Column(card, "Rows", {}, {.padding = {kInset, 25, kInset, 25},
                                                                  .across = engine::Place::Stretch}),
                               Anchors::Fill());
    Node* selector = kit::Group(column, "Selector", {0, 0, 0, kRow});
    selector->AddButton();
    kit::Anchor(kit::KeyLabel(selector, "Text", {}, "Language", 42, kit::Role::Text, Align::Left), Anchors::Fill({0, 0, 420, 0}));
    Node* current = kit::Anchor(kit::Label(selector, "Current", {}, "", 42, kit::Role::Accent, Align::Right, true),
                                Anchors::Fill({380, 0, 90, 0}));
    // A triangle that points down while the list is shut and up while it is open.
    Node* arrow = kit::Anchor(kit::Icon(selector, "Arrow", {}, "icon:play", kit::Role::Accent),
                              {1, 0.5f, 1, 0.5f, {-60, -30, 0, 30}});
    // The same angle MyDropdown sets for a shut list, which is how the card starts.
    arrow->SetRotation(90);

    Node* list = kit::Column(column, "List", {0, 0, 0, kOption * codes.size()}, {.across = engine::Place::Stretch});
    Language::Screen screen{list, arrow, {}, current};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        Node* option = kit::Group(list, "Option" + std::to_string(i), {0, 0, 0, kOption});
        option->AddButton();
        kit::Anchor(kit::Box(option, "Rule", {}, kit::Role::CardAlt), Anchors::Top(2));
        Node* name = kit::Anchor(kit::Label(option, "Text", {}, OwnName(codes[i]), 42, kit::Role::Text, Align::Left),
                                 Anchors::Fill({30, 0, 0, 0}));
        screen.optionTexts.push_back(name);
    }
    list->SetActive(false);

    // The screen is moved into the behaviour, so its option texts have to be complete by this
    // point.
    auto* language = card->AddBehaviour<Language>(std::move(screen));
    // Captures by value, since the click handlers keep copies after this function returns. It
    // reads whether the list is active, so it must be called after MyDropdown.
    auto resize = [card, list] {
        float rows = kRow + (list->ActiveSelf() ? list->Size().y : 0);
        card->SetSize({card->Size().x, rows + 50});
    };
    selector->GetButton()->onClick.AddListener([language, resize] {
        language->MyDropdown(!language->IsOpen());
        resize();
    });
    // The list's children are the options alone, so child i is the row of locale i. Picking one
    // also shuts the list and shrinks the card.
    for (std::size_t i = 0; i < codes.size(); ++i)
        list->Child(i)->GetButton()->onClick.AddListener([language, resize, i] {
            language->ChangeLanguage(static_cast<int>(i));
            language->MyDropdown(false);
            resize();
        });
    return language;
}
