/*
 * Keeps the chosen colour theme and paints it onto the screens. Graphics enter the colour lists
 * through the hook given to kit::LinkTheme, and UpdateTheme paints each list before the kit
 * repaints the rest. currentTheme is what is shown, the store holds what was chosen, and
 * ChangeTheme brings them together along with the marks on the theme screen. Awake must come
 * before Start, because Start relies on the live manager and on currentTheme being 0. The last
 * methods count wins in a themed set, chosen by isGameForTheme, where 0 means an ordinary game.
 */
#include "themes/ThemeManager.h"

#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/ScreenKit.h"
#include "platform/StateRegistry.h"
#include "themes/ClosedTheme.h"

namespace {
// The theme on screen: a wipe repaints to the stored theme through the live manager instead.
const engine::RegisterReset kShownTheme{"ThemeManager shown theme", [] { ThemeManager::currentTheme = 0; },
                                        engine::StateKind::Run};
}  // namespace

ThemeElement::ThemeElement(engine::Node* n) : node(n), alive(n ? n->Lifetime() : std::weak_ptr<void>{}) {}

namespace {
// Entries whose node is gone are skipped but stay in the list. A node with both an image and a
// text has only its image coloured.
void Paint(const std::vector<ThemeElement>& list, const engine::Color& c) {
    for (const auto& e : list) {
        engine::Node* n = e.Get();
        if (!n) continue;
        if (auto* img = n->GetImage()) img->SetColor(c);
        else if (auto* txt = n->GetText()) txt->SetColor(c);
    }
}

// Surfaces are the theme's light colour on its main background, text its dark colour; secondary
// text sits between the two so it stays readable in light and dark themes alike.
kit::Palette PaletteOf(const Theme& t) {
    kit::Palette p;
    p.page = t.backgroundMain;
    p.card = t.lightColor;
    // Just under halfway from the surface to the theme's further background: in Classic the red
    // byte goes from 255 towards 201 and lands near 231.
    p.cardAlt = engine::Lerp(t.lightColor, t.moreBackgroundColor, 0.45f);
    p.text = t.darkColor;
    p.subtle = engine::Lerp(t.darkColor, t.lightColor, 0.25f);
    p.accent = t.accentColor;
    p.onAccent = t.lightColor;
    p.secondary = t.moreBackgroundColor;
    p.squares = t.backgroundSquares;
    p.scrim = engine::Color{0.05f, 0.07f, 0.12f, 0.55f};
    return p;
}

// The theme manager's list for a role that is one of the theme's colours, else null.
std::vector<ThemeElement>* SlotList(ThemeManager& tm, kit::Role role) {
    using kit::Role;
    // Must agree with PaletteOf: Card and OnAccent share a list because both are lightColor there.
    // A role sent to another list would change colour at the next UpdateTheme.
    switch (role) {
    case Role::Page: return &tm.backgrondElemenst;
    case Role::Card:
    case Role::OnAccent: return &tm.lightColorElements;
    case Role::Text: return &tm.darkColorElements;
    case Role::Accent: return &tm.accentElements;
    case Role::Secondary: return &tm.moreBackgroundElement;
    case Role::Squares: return &tm.backgrondSquareElements;
    // These are blends with no single theme colour, so no list could paint them; null leaves their
    // repainting to the kit.
    case Role::CardAlt:
    case Role::Subtle: return nullptr;
    }
    return nullptr;
}

// Screens build with the kit; the kit takes its colours from here from the start of the program.
const bool kLinked = [] {
    kit::LinkTheme({[] { return PaletteOf(ThemeManager::CurrentTheme()); },
                    [](engine::Node* n, kit::Role role) {
                        // The manager is looked up at each call, as none exists yet when this link
                        // is made. False tells the kit that the graphic was not taken into a list.
                        auto* tm = ThemeManager::intance;
                        auto* list = tm ? SlotList(*tm, role) : nullptr;
                        if (list) list->emplace_back(n);
                        return list != nullptr;
                    }});
    return true;
}();
}  // namespace

int ThemeManager::savedTheme() { return engine::KeyValueStore::Current().GetInt("currentTheme", 0); }
void ThemeManager::SetsavedTheme(int theme) { engine::KeyValueStore::Current().SetInt("currentTheme", theme); }

// Falls back to the first built-in theme when there is no manager or the index is out of range, so
// screens can take colours before Awake. Otherwise the reference points into the manager's own
// themes and must not outlive them.
const Theme& ThemeManager::CurrentTheme() {
    if (intance && intance->IsValid(currentTheme)) return intance->themes[currentTheme];
    return BuiltInThemes().front();
}

void ThemeManager::UpdateTheme() {
    const Theme& t = CurrentTheme();
    Paint(lightColorElements, t.lightColor);
    Paint(darkColorElements, t.darkColor);
    Paint(backgrondElemenst, t.backgroundMain);
    Paint(backgrondSquareElements, t.backgroundSquares);
    Paint(accentElements, t.accentColor);
    Paint(moreBackgroundElement, t.moreBackgroundColor);
    // Graphics in mixed colours, and pieces that colour themselves by state.
    kit::RepaintAll();
}

// Clears the old theme's mark while currentTheme still names it, then switches, then marks the new
// one. Going from 0 to 2 hides text 0 and whitens background 0, stores and paints theme 2, then
// shows text 2 and tints background 2. The mark lists may be shorter than the themes, so each
// index is checked.
void ThemeManager::ChangeTheme(int theme) {
    if (!IsValid(theme)) {
        engine::Log::Error("no colour theme " + std::to_string(theme));
        return;
    }
    if (currentTheme >= 0 && currentTheme < static_cast<int>(selectedTexts.size()))
        if (auto* n = selectedTexts[currentTheme].Get()) n->SetActive(false);
    if (currentTheme >= 0 && currentTheme < static_cast<int>(backgrounds.size()))
        if (auto* n = backgrounds[currentTheme].Get(); n && n->GetImage()) n->GetImage()->SetColor(engine::Color::White());
    // Choosing the theme already shown neither stores nor repaints. When it differs, currentTheme
    // has to change before UpdateTheme, which reads its colours through it.
    if (theme != currentTheme) {
        SetsavedTheme(theme);
        currentTheme = savedTheme();
        UpdateTheme();
    }
    if (theme < static_cast<int>(selectedTexts.size()))
        if (auto* n = selectedTexts[theme].Get()) n->SetActive(true);
    if (theme < static_cast<int>(backgrounds.size()))
        if (auto* n = backgrounds[theme].Get(); n && n->GetImage()) n->GetImage()->SetColor(CurrentTheme().accentColor);
}

ThemeManager::~ThemeManager() {
    if (intance == this) intance = nullptr;
}

void ThemeManager::Awake() {
    intance = this;
    // The store is read when the reset runs, not now, so the screen follows whatever the wipe left
    // there.
    afterWipe_ = engine::ScopedReset("ThemeManager theme", [this] { ChangeTheme(savedTheme()); });
    // The program starts on theme 0; a new home scene starts over the same way.
    currentTheme = 0;
}

void ThemeManager::Start() {
    int stored = savedTheme();
    if (!IsValid(stored)) {
        engine::Log::Error("stored colour theme " + std::to_string(stored) + " does not exist; using theme 0");
        stored = 0;
    }
    // ChangeTheme paints only when the theme differs from currentTheme, which Awake set to 0. A
    // stored 0 therefore needs its first painting here, while a stored 3 gets it from ChangeTheme.
    if (stored == 0) UpdateTheme();
    ChangeTheme(stored);
}

// Theme 0 is open from the start and has no set, so ids begin at 1 and id 1 is closedThemes[0].
// Other ids give null, which callers use to recognise an ordinary game.
ClosedTheme* ThemeManager::SetOf(int id) const {
    if (id < 1 || id > static_cast<int>(closedThemes.size())) return nullptr;
    return closedThemes[id - 1];
}

void ThemeManager::GameForThemeComplete() {
    if (isGameForTheme <= 0) return;
    ClosedTheme* set = SetOf(isGameForTheme);
    if (!set) {
        engine::Log::Error("no themed set " + std::to_string(isGameForTheme));
        return;
    }
    int done = set->completedLevel() + 1;
    set->SetcompletedLevel(done);
    // Read back because completedLevel keeps the count within 0 to 9: another win in a full set
    // stores 10 but shows "(9/9)".
    done = set->completedLevel();
    if (_continueText && _continueText->GetText())
        _continueText->GetText()->SetText("(" + std::to_string(done) + "/" + std::to_string(ClosedTheme::kGames) + ")");
    // Marks count from 0, so with 3 games done marks 0, 1 and 2 get the done colour; empty slots
    // are passed over.
    for (std::size_t i = 0; i < _continueMarks.size(); ++i)
        if (auto* img = _continueMarks[i] ? _continueMarks[i]->GetImage() : nullptr)
            img->SetColor(static_cast<int>(i) < done ? MarkDone(set->_idTheme) : CurrentTheme().moreBackgroundColor);
}

void ThemeManager::Nextlevel() {
    if (ClosedTheme* set = SetOf(isGameForTheme)) set->Play();
}

int ThemeManager::CompletedGamesOfPlayingSet() const {
    ClosedTheme* set = SetOf(isGameForTheme);
    return set ? set->completedLevel() : 0;
}
