#include "progression/ProfileScreen.h"

#include <iterator>
#include <string>

#include "platform/Node.h"
#include "platform/Utf8.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "progression/LevelBar.h"
#include "progression/LevelNumber.h"
#include "progression/ProgressLevel.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

constexpr float kLadderPanels = 101;  // levels 0 to 100; the ladder's own placement counts from 100
const Color kLadderText = Color::Bytes(38, 44, 62);
// The ladder's panels keep their own light colours in every theme, so its accent stays dark too.
const Color kLadderAccent = Color::Bytes(40, 92, 200);
const Color kLadderSubtle = Color::Bytes(96, 104, 124);

int FeatureLevel(int k) {
    static const int kDefaults[5] = {3, 5, 10, 15, 20};
    return ExpManager::instance ? ExpManager::instance->levelsToOpenFunction[k] : kDefaults[k];
}

// What opens next, in the order the features open.
struct Unlock {
    const char* key;
    const char* sprite;
};
constexpr Unlock kUnlocks[] = {
    {"Opens Medium", "icon:play"}, {"Opens Tournaments", "icon:trophy"}, {"Opens Hard", "icon:play"},
    {"Opens Themes", "icon:palette"}, {"Opens Expert", "icon:play"},
};

// What a feature's level brings, on its panel of the ladder, in the order the features open.
constexpr const char* kBrings[] = {"Brings Medium", "Brings Tournaments", "Brings Hard", "Brings Themes", "Brings Expert"};

// The feature that opens at level `level`, or -1.
int FeatureAt(int level) {
    for (int k = 0; k < 5; ++k)
        if (FeatureLevel(k) == level) return k;
    return -1;
}

constexpr float kCardWidth = 1000, kCardRadius = 48;
constexpr engine::Vec2 kLadder{kCardWidth, 960};

// A lock beside the feature's icon, then the text; the row is one of the card's full width.
Node* UnlockRow(Node* rows, int r, float width) {
    constexpr float kHeight = 130, kIcon = 90, kIconGap = 20, kTextGap = 25, kIconsW = 2 * kIcon + kIconGap;
    Node* row = kit::Row(rows, "Row" + std::to_string(r), {0, 0, width, kHeight},
                         {.spacing = kTextGap, .across = engine::Place::Center});
    Node* icons = kit::Row(row, "Icons", {0, 0, kIconsW, kIcon}, {.spacing = kIconGap});
    kit::Icon(icons, "Lock", {0, 0, kIcon, kIcon}, "icon:lock", kit::Role::Subtle);
    kit::Icon(icons, "Feature", {0, 0, kIcon, kIcon}, kUnlocks[r].sprite, kit::Role::Accent);
    float textW = width - kIconsW - kTextGap;
    Node* text = kit::Label(row, "Text", {0, 0, textW, kHeight}, "", 40, kit::Role::Text, Align::Left);
    text->GetText()->SetWrap(true);
    text->AddBehaviour<kit::LocalizedText>(kUnlocks[r].key, [r](const std::string& s) {
        return kit::Format(s, {std::to_string(FeatureLevel(r))});
    });
    row->SetActive(r == 0);
    return row;
}

}  // namespace

ProfileScreen::~ProfileScreen() {
    if (instance == this) instance = nullptr;
}

void ProfileScreen::OnEnable() { Refresh(); }

void ProfileScreen::Show() {
    kit::OpenPanel(page);
    Open();
}

void ProfileScreen::Open() {
    if (ladder) ladder->PanelControl(true);
    else if (page) page->SetActive(true);
    Refresh();
}

void ProfileScreen::Close() {
    if (ladder) ladder->PanelControl(false);
    else if (page) page->SetActive(false);
    kit::ClosePanel(page);
}

void ProfileScreen::Refresh() {
    std::string name = PlayerStats::ShownNickname();
    if (nickname) nickname->SetText(name);
    if (experience)
        experience->SetText(std::to_string(PlayerStats::experience()) + " / " +
                            std::to_string(ExpManager::ThresholdOf(PlayerStats::lvl())) + " " + kit::T("XP"));
    if (levelNumber) levelNumber->UpdateLevel();
    if (allOpen && newFunctions) allOpen->SetActive(!newFunctions->ActiveSelf());
    // Written at each opening: the levels the features open at and the thresholds come with the
    // remote configuration.
    for (std::size_t i = 0; i < ladderBrings.size(); ++i) {
        int level = static_cast<int>(i), feature = FeatureAt(level);
        std::string text = level == 0   ? kit::T("Ladder first")
                           : feature >= 0 ? kit::T(kBrings[feature])
                                          : kit::Format(kit::T("Ladder needs"), {std::to_string(ExpManager::ThresholdOf(level - 1))});
        engine::Text* t = ladderBrings[i]->GetText();
        t->SetText(text);
        t->SetColor(feature >= 0 ? kLadderAccent : kLadderSubtle);
        t->SetBold(feature >= 0);
    }
    if (bar) bar->UpdateMask(false);
    if (ladder) ladder->UpdateView();
}

ProfileScreen* BuildProfileScreen(Node* parent) {
    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(parent, "ProfileScreen", "Profile", nullptr, &body, &back);
    auto* self = page->AddBehaviour<ProfileScreen>();
    self->page = page;
    back->GetButton()->onClick.AddListener([self] { self->Close(); });
    kit::RegisterPanel(page, kit::PanelKind::Panel);

    // The cards stand in a column: one that grows pushes the ones below it. The next-unlock card
    // hides once everything is open, and the ladder stays where it was.
    kit::Arrange(body, engine::LayoutKind::Vertical,
                 {.spacing = 30, .padding = {40, 20, 40, 0}, .keepHiddenPlaces = true});

    // Who and where: the avatar with its level badge beside the name and experience, the level
    // bar below them.
    constexpr float kInset = 50, kAvatar = 200, kBadge = 100, kBadgeRing = 8, kNamesGap = 60;
    constexpr float kInner = kCardWidth - 2 * kInset;
    // The badge overhangs the avatar's lower right by this much.
    constexpr engine::Vec2 kOverhang{30, 20};
    constexpr engine::Rect kBadgeRect{kAvatar + kOverhang.x - kBadge, kAvatar + kOverhang.y - kBadge, kBadge, kBadge};
    Node* card = kit::Box(body, "PlayerCard", {0, 0, kCardWidth, 430}, kit::Role::Card, kCardRadius);
    kit::Arrange(card, engine::LayoutKind::Vertical, {.spacing = 20, .padding = {kInset, kInset, kInset, 30}});
    Node* who = kit::Row(card, "Who", {0, 0, kInner, kAvatar + kOverhang.y}, {.spacing = kNamesGap});
    // The player's picture, the same as on the home screen and the tournaments tab.
    Node* avatar = kit::Box(who, "Avatar", {0, 0, kAvatar, kAvatar}, kit::Role::CardAlt, kAvatar / 2);
    Node* picture = kit::Group(avatar, "Picture", {});
    picture->SetAnchors(engine::Anchors::Fill(engine::Insets::All(10)));
    picture->AddImage();
    self->avatarPicture = picture;
    Node* ring = kit::Box(avatar, "Badge", kBadgeRect, kit::Role::Card, kBadge / 2);
    Node* disc = kit::Box(ring, "Disc", {}, kit::Role::Text, kBadge / 2 - kBadgeRing);
    disc->SetAnchors(engine::Anchors::Fill(engine::Insets::All(kBadgeRing)));
    Node* number = kit::Label(disc, "LevelNumber", {}, "", 40, kit::Role::Card, Align::Center, true);
    number->SetAnchors(engine::Anchors::Fill());
    self->levelNumber = number->AddBehaviour<LevelNumber>();
    float namesW = kInner - kAvatar - kNamesGap;
    Node* names = kit::Column(who, "Names", {0, 0, namesW, kAvatar}, {.spacing = 10, .padding = {.top = 10}});
    Node* nickname = kit::Label(names, "Nickname", {0, 0, namesW, 80}, "", 56, kit::Role::Text, Align::Left, true);
    Node* experience = kit::Label(names, "Experience", {0, 0, namesW, 60}, "", 40, kit::Role::Subtle, Align::Left);
    self->nickname = nickname->GetText();
    self->nickname->SetEllipsis(true);
    self->experience = experience->GetText();
    self->bar = BuildLevelBar(card, "LevelBar", {0, 0, kInner, 110}, false);

    // What opens next; row r once r entries are open. Only one row shows at a time.
    constexpr float kSide = 40;
    // Once everything is open the card says so instead of standing empty.
    Node* card2 = kit::Box(body, "NewFunctions", {0, 0, kCardWidth, 250}, kit::Role::Card, kCardRadius);
    Node* unlock = kit::Anchor(kit::Column(card2, "Content", {}, {.spacing = 20, .padding = {kSide, 20, kSide, 20}}),
                               engine::Anchors::Fill());
    Node* allOpen = kit::Anchor(kit::Row(card2, "AllOpen", {}, {.spacing = 30, .padding = {kSide, 0, kSide, 0},
                                                               .across = engine::Place::Center}),
                                engine::Anchors::Fill());
    float rowW = kCardWidth - 2 * kSide;
    kit::Icon(allOpen, "Icon", {0, 0, 90, 90}, "icon:check", kit::Role::Accent);
    Node* allOpenText = kit::KeyLabel(allOpen, "Text", {0, 0, rowW - 120, 200}, "Everything open", 40, kit::Role::Text,
                                      Align::Left);
    allOpenText->GetText()->SetWrap(true);
    allOpen->SetActive(false);
    self->allOpen = allOpen;
    kit::KeyLabel(unlock, "Header", {0, 0, rowW, 60}, "Next unlock", 40, kit::Role::Subtle, Align::Left, true);
    Node* rows = kit::Column(unlock, "Rows", {0, 0, rowW, 130}, {});
    for (int r = 0; r < static_cast<int>(std::size(kUnlocks)); ++r)
        self->unlockRows.push_back(UnlockRow(rows, r, rowW));
    self->newFunctions = unlock;

    // The ladder: one panel per level in a clipped viewport.
    Node* viewport = kit::Box(body, "Ladder", {0, 0, kLadder.x, kLadder.y}, kit::Role::CardAlt, kCardRadius);
    viewport->SetClipsChildren(true);
    // The ladder moves its content itself, so the content is not anchored.
    Node* content = kit::Group(viewport, "Content", {0, 0, kLadder.x, kLadder.y});
    auto* ladder = page->AddBehaviour<ProgressLevel>();
    ladder->_content = content;
    ladder->_view = page;
    ladder->selectedTop = (kLadder.y - ProgressLevel::kSelectedHeight) / 2;
    // ProgressLevel sets each panel's top and height; its side inset and width stay as built.
    constexpr float kPanelInset = 40;
    const float panelW = kLadder.x - 2 * kPanelInset;
    // Above level 0, where the ladder starts: what the ladder is, in the room the panels leave.
    constexpr float kStartGap = 20;
    const float startH = ladder->selectedTop - kStartGap;
    Node* start = kit::Box(content, "Start", {kPanelInset, ladder->selectedTop - 100.0f * ProgressLevel::kPanelHeight - startH - kStartGap / 2, panelW, startH},
                           kit::Fixed(Color::White()), 28);
    kit::Arrange(start, engine::LayoutKind::Vertical, {.spacing = 16, .padding = {40, 0, 40, 0}, .along = engine::Place::Center});
    kit::Icon(start, "Icon", {0, 0, 90, 90}, "icon:star", kit::Fixed(kLadderAccent));
    Node* about = kit::KeyLabel(start, "Text", {0, 0, panelW - 80, 120}, "Ladder start", 38, kit::Fixed(kLadderText), Align::TopLeft);
    about->GetText()->SetWrap(true);
    for (int i = 0; i < kLadderPanels; ++i) {
        Node* panel = kit::Box(content, "Level_" + std::to_string(i), {kPanelInset, 0, panelW, ProgressLevel::kPanelHeight},
                               kit::Fixed(Color::White()), 28);
        Node* xp = kit::Label(panel, "Experience", {480, 0, 400, 150}, "", 40, kit::Fixed(kLadderAccent), Align::Right, true);
        xp->SetActive(false);
        // The level's name over what it brings: a feature it opens, or the experience it takes.
        constexpr float kTextsW = 430;
        Node* texts = kit::Column(panel, "Texts", {40, 0, kTextsW, 120}, {.spacing = 4, .along = engine::Place::Center});
        Node* name = kit::Label(texts, "Name", {0, 0, kTextsW, 60}, "", 44, kit::Fixed(kLadderText), Align::Left, true);
        name->AddBehaviour<kit::LocalizedText>("LeveL", [i](const std::string& s) { return s + " " + std::to_string(i); });
        self->ladderBrings.push_back(kit::Label(texts, "Brings", {0, 0, kTextsW, 50}, "", 32, kit::Fixed(kLadderSubtle), Align::Left));
        ladder->_panelslvl.push_back(panel);
    }
    self->ladder = ladder;
    page->SetActive(false);
    return self;
}
