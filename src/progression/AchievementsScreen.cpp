/*
 * Builds the achievements page, one card per family with a cell per tier, and keeps it matched to
 * the flags and counters held by Achievements. The builder creates the nodes, hands their pointers
 * to the screen, draws every family once and leaves the page hidden. From then on each
 * Achievements::changed event redraws the one family it names. The screen decides nothing about
 * what is earned; it reads flags, thresholds and counters afresh at every draw.
 */
#include "progression/AchievementsScreen.h"

#include <string>
#include <vector>

#include "platform/Node.h"
#include "progression/Achievements.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

namespace {

// One card per family, in the families' order: its name and what it asks for.
struct FamilyRow {
    const char* nameKey;
    const char* aboutKey;
};
// The row index is the family index used throughout Achievements. A row too many does not compile,
// but a missing one would leave null keys in the last entry.
constexpr FamilyRow kFamilies[Achievements::kFamilies] = {
    {"Achievement firstStep", "About firstStep"},       {"Achievement beginner", "About beginner"},
    {"Achievement masterEasy", "About masterEasy"},     {"Achievement masterNormal", "About masterNormal"},
    {"Achievement masterHard", "About masterHard"},     {"Achievement masterExpert", "About masterExpert"},
    {"Achievement persistence", "About persistence"},   {"Achievement ingenuity", "About ingenuity"},
};

constexpr float kCardW = 1000;
constexpr float kCardH = 194;
// The longest ladder has six tiers: six cells of 150 and five gaps of 10 take 950 of the row's 952
// (kCardW - 48).
constexpr float kCellW = 150;
constexpr float kCellH = 80;
constexpr float kMedal = 56;

// TierCell spells the same suffix in its sprite name; the two must stay equal or ShowMedal would
// not recognise a locked medal.
constexpr const char* kLockedSuffix = "_locked";

// A tier: its bar's fill first, then the bar's outline, the medal and the done/needed text.
Node* TierCell(Node* row, int j, int threshold) {
    Node* cell = kit::Group(row, "Tier" + std::to_string(j), {0, 0, kCellW, kCellH});
    // Must stay the cell's first child, because ShowProgress reaches it as Child(0). The medal and
    // the text are found by name instead.
    Node* fill = kit::Box(cell, "Bar", {0, kCellH - 14, kCellW - 12, 12}, kit::Role::Accent, 6);
    fill->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    fill->GetImage()->SetFillAmount(0);
    Node* track = kit::Box(cell, "Track", {0, kCellH - 14, kCellW - 12, 12}, kit::Role::Subtle, 6);
    track->GetImage()->SetOutline(2);
    // The sixth medal is the last step of the longest ladder.
    std::string medal = "rewards/medal" + std::to_string(j < 6 ? j + 1 : 6) + "_locked";
    kit::Icon(cell, "Medal", {0, 0, kMedal, kMedal}, medal, kit::Fixed(engine::Color::White()));
    // The text starts at 60 and is 78 wide, so it ends at 138, level with the bar's right edge.
    kit::Label(cell, "Progress", {kMedal + 4, 0, kCellW - kMedal - 16, kMedal}, "0/" + std::to_string(threshold), 26,
               kit::Role::Text, Align::Left, true);
    return cell;
}

void SetText(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

// An earned tier's medal loses its locked look; a wipe puts it back.
void ShowMedal(Node* tier, bool earned) {
    Node* medal = tier ? tier->Find("Medal") : nullptr;
    engine::Image* img = medal ? medal->GetImage() : nullptr;
    if (!img) return;
    std::string sprite = img->Sprite();
    // The sprite's own name tells the present state, so repeated draws neither stack suffixes nor
    // cut twice: "rewards/medal3_locked" becomes "rewards/medal3" once and then stays.
    bool locked = sprite.ends_with(kLockedSuffix);
    if (earned && locked) img->SetSprite(sprite.substr(0, sprite.size() - std::char_traits<char>::length(kLockedSuffix)));
    if (!earned && !locked) img->SetSprite(sprite + kLockedSuffix);
}

// A tier's bar and done/needed text.
void ShowProgress(Node* tier, int done, int needed) {
    if (!tier) return;
    Node* bar = tier->Child(0);
    // The cast keeps the fraction: 7 of 10 fills 0.7, where integer division would give 0. A
    // threshold of zero or less counts as full and avoids the division.
    if (engine::Image* fill = bar ? bar->GetImage() : nullptr)
        fill->SetFillAmount(needed > 0 ? static_cast<float>(done) / needed : 1);
    SetText(tier->Find("Progress"), std::to_string(done) + "/" + std::to_string(needed));
}

}  // namespace

// The subscription may exist before the builder has set the achievements pointer; DrawFamily
// ignores events until then.
void AchievementsScreen::Awake() {
    instance = this;
    onChanged_ = Achievements::changed.Subscribe([this](int family) { DrawFamily(family); });
}

AchievementsScreen::~AchievementsScreen() {
    // Cleared only if it still points here, so destroying an older screen does not unhook a newer
    // one.
    if (instance == this) instance = nullptr;
}

// The table follows the family order and must agree with the switch in BuildAchievementsScreen. A
// tier without a cell gives null, which ShowProgress and ShowMedal accept.
Node* AchievementsScreen::Tier(int i, int j) const {
    const std::vector<Node*>* all[Achievements::kFamilies] = {&firstStep,  &beginner,     &masterEasy,  &masterNormal,
                                                              &masterHard, &masterExpert, &persistence, &ingenuity};
    if (i < 0 || i >= Achievements::kFamilies || j < 0 || j >= static_cast<int>(all[i]->size())) return nullptr;
    return (*all[i])[j];
}

void AchievementsScreen::DrawFamily(int i) {
    if (!achievements || i < 0 || i >= Achievements::kFamilies) return;
    const Achievements& a = *achievements;
    SetText(CountAchieveText[i], std::to_string(a.CountAchieve[i]) + "/" + std::to_string(Achievements::TierCount(i)));
    // Families 0 and 1 have no counter, so their unearned tiers show 0/1. With 7 easy wins and the
    // first two tiers of family 2 earned, its cells read 1/1, 5/5, 7/10, 7/25 and 7/50.
    const int* counter = Achievements::Counter(i);
    for (int j = 0; j < Achievements::TierCount(i); ++j) {
        bool earned = Achievements::achievements[i][j];
        int needed = a.Threshold(i, j);
        // An earned tier shows full; one still to earn shows its counter's progress.
        ShowProgress(Tier(i, j), earned ? needed : counter ? *counter : 0, needed);
        ShowMedal(Tier(i, j), earned);
    }
}

// Without a panel host the page is switched on directly. The opened event follows in both cases,
// after the page was asked to show; Close raises none.
void AchievementsScreen::Show() {
    if (kit::HasPanelHost()) kit::OpenPanel(page);
    else if (page) page->SetActive(true);
    opened.Invoke();
}

void AchievementsScreen::Close() {
    if (kit::HasPanelHost()) kit::ClosePanel(page);
    else if (page) page->SetActive(false);
}

AchievementsScreen* BuildAchievementsScreen(Node* parent, Achievements& a) {
    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(parent, "AchievementsScreen", "Achievements", nullptr, &body, &back);
    auto* screen = page->AddBehaviour<AchievementsScreen>();
    screen->page = page;
    screen->achievements = &a;
    // Back goes through Close, so it too works with or without a panel host.
    back->GetButton()->onClick.AddListener([screen] { screen->Close(); });
    kit::RegisterPanel(page, kit::PanelKind::Panel);

    Node* cards = kit::Column(body, "Families", {40, 24, kCardW, body->Size().y - 24}, {.spacing = 10, .padding = {}});
    for (int i = 0; i < Achievements::kFamilies; ++i) {
        Node* card = kit::Box(cards, Achievements::kFamilyNames[i], {0, 0, kCardW, kCardH}, kit::Role::Card, 40);
        kit::Icon(card, "Emblem", {24, 18, 64, 64}, "rewards/family" + std::to_string(i), kit::Fixed(engine::Color::White()));
        kit::KeyLabel(card, "Name", {104, 12, 650, 50}, kFamilies[i].nameKey, 38, kit::Role::Text, Align::Left, true);
        kit::KeyLabel(card, "About", {104, 60, 650, 36}, kFamilies[i].aboutKey, 28, kit::Role::Subtle, Align::Left);
        screen->CountAchieveText[i] = kit::Label(card, "Count", {kCardW - 240, 12, 216, 50},
                                                 "0/" + std::to_string(Achievements::TierCount(i)), 38, kit::Role::Accent,
                                                 Align::Right, true);
        Node* tiers = kit::Row(card, "Tiers", {24, 104, kCardW - 48, kCellH}, {.spacing = 10, .padding = {}});
        std::vector<Node*> cells;
        // Cells are added in tier order, so a position in the vector is the tier number that Tier
        // looks up.
        for (int j = 0; j < Achievements::TierCount(i); ++j) cells.push_back(TierCell(tiers, j, a.Threshold(i, j)));
        switch (i) {
        case 0: screen->firstStep = cells; break;
        case 1: screen->beginner = cells; break;
        case 2: screen->masterEasy = cells; break;
        case 3: screen->masterNormal = cells; break;
        case 4: screen->masterHard = cells; break;
        case 5: screen->masterExpert = cells; break;
        case 6: screen->persistence = cells; break;
        default: screen->ingenuity = cells; break;
        }
    }
    // Tiers earned before the page existed show as earned.
    for (int i = 0; i < Achievements::kFamilies; ++i) screen->DrawFamily(i);
    // Hidden only after the first draw. DrawFamily does not test visibility, so changes made while
    // the page is closed are already on it when it opens.
    page->SetActive(false);
    return screen;
}
