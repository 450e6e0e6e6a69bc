#include "themes/ThemeManager.h"

#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"

ThemeElement::ThemeElement(engine::Node* n) : node(n), alive(n ? n->Lifetime() : std::weak_ptr<void>{}) {}

namespace {
void Paint(const std::vector<ThemeElement>& list, const engine::Color& c) {
    for (const auto& e : list) {
        engine::Node* n = e.Get();
        if (!n) continue;
        if (auto* img = n->GetImage()) img->SetColor(c);
        else if (auto* txt = n->GetText()) txt->SetColor(c);
    }
}

std::vector<std::function<void()>>& AfterUpdateHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void ThemeManager::AfterUpdate(std::function<void()> f) { AfterUpdateHooks().push_back(std::move(f)); }

int ThemeManager::savedTheme() { return engine::KeyValueStore::Current().GetInt("currentTheme", 0); }
void ThemeManager::SetsavedTheme(int theme) { engine::KeyValueStore::Current().SetInt("currentTheme", theme); }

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
    auto& hooks = AfterUpdateHooks();
    for (std::size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

void ThemeManager::ChangeTheme(int theme) {
    if (!IsValid(theme)) {
        engine::Log::Error("no colour theme " + std::to_string(theme));
        return;
    }
    if (currentTheme >= 0 && currentTheme < static_cast<int>(selectedTexts.size()))
        if (auto* n = selectedTexts[currentTheme].Get()) n->SetActive(false);
    if (currentTheme >= 0 && currentTheme < static_cast<int>(backgrounds.size()))
        if (auto* n = backgrounds[currentTheme].Get(); n && n->GetImage()) n->GetImage()->SetColor(engine::Color::White());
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
    // The program starts on theme 0; a new home scene starts over the same way.
    currentTheme = 0;
}

void ThemeManager::Start() {
    int stored = savedTheme();
    if (!IsValid(stored)) {
        engine::Log::Error("stored colour theme " + std::to_string(stored) + " does not exist; using theme 0");
        stored = 0;
    }
    if (stored == 0) UpdateTheme();
    ChangeTheme(stored);
}
