#include "progression/StatisticsScreen.h"

#include <iterator>
#include <span>
#include <string>

#include "platform/Node.h"
#include "progression/Statistics.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

namespace {

// A row of a card: its caption and the text of Statistics that shows its figure.
struct StatRow {
    const char* captionKey;
    engine::Text* Statistics::*figure;
};

struct StatCardSpec {
    const char* name;
    const char* headerKey;
    const char* sprite;
    std::span<const StatRow> rows;
};

constexpr StatRow kGames[] = {
    {"Games played", &Statistics::_gamesPlayed},
    {"Games won", &Statistics::_gamesWon},
    {"Wins without mistakes", &Statistics::_gamesPlayedWithoutMistakes},
    {"Win rate", &Statistics::_winLoss},
};
constexpr StatRow kTimes[] = {
    {"Best time", &Statistics::_bestTime},
    {"Average time", &Statistics::_averageTime},
};
constexpr StatRow kSeries[] = {
    {"Current series", &Statistics::_series},
    {"Best series", &Statistics::_bestSeries},
};
constexpr StatCardSpec kCards[] = {
    {"Games", "Games", "icon:chart", kGames},
    {"Time", "Time", "icon:star", kTimes},
    {"Series", "Series", "icon:trophy", kSeries},
};

constexpr float kCardWidth = 1000, kSide = 40, kHeadHeight = 100, kRowHeight = 84, kCardBottom = 20;
constexpr float kRowWidth = kCardWidth - 2 * kSide, kCaptionWidth = 660;

void CardHead(Node* card, const char* headerKey, const char* sprite) {
    Node* head = kit::Group(card, "Head", {0, 0, kRowWidth, kHeadHeight});
    kit::Icon(head, "Icon", {0, 25, 64, 64}, sprite, kit::Role::Accent);
    kit::KeyLabel(head, "Header", {85, 15, kRowWidth - 85, 84}, headerKey, 48, kit::Role::Text, Align::Left, true);
}

// The table of the difficulties: one row each, its wins and its best time in two columns under
// their captions, so Easy and Expert read side by side.
void DifficultyCard(Node* cards, Statistics* stats) {
    static const char* const kNames[] = {"Easy", "Medium", "Hard", "Expert"};
    constexpr float kCaptionsHeight = 56, kNameWidth = 340, kWinsWidth = 220;
    constexpr float kBestWidth = kRowWidth - kNameWidth - kWinsWidth;
    float h = kHeadHeight + kCaptionsHeight + kRowHeight * 4 + kCardBottom;
    Node* card = kit::Box(cards, "ByDifficulty", {0, 0, kCardWidth, h}, kit::Role::Card, 48);
    kit::Arrange(card, engine::LayoutKind::Vertical, {.padding = {kSide, 0, kSide, kCardBottom}});
    CardHead(card, "By difficulty", "icon:play");
    Node* captions = kit::Group(card, "Captions", {0, 0, kRowWidth, kCaptionsHeight});
    kit::KeyLabel(captions, "Wins", {kNameWidth, 0, kWinsWidth, kCaptionsHeight}, "Wins column", 34, kit::Role::Subtle,
                  Align::Right);
    kit::KeyLabel(captions, "Best", {kNameWidth + kWinsWidth, 0, kBestWidth, kCaptionsHeight}, "Best time", 34,
                  kit::Role::Subtle, Align::Right);
    for (int mode = 0; mode < 4; ++mode) {
        Node* row = kit::Group(card, kNames[mode], {0, 0, kRowWidth, kRowHeight});
        kit::Box(row, "Rule", {0, 0, kRowWidth, 2}, kit::Role::CardAlt);
        kit::KeyLabel(row, "Caption", {0, 0, kNameWidth, kRowHeight}, kNames[mode], 40, kit::Role::Subtle, Align::Left);
        Node* wins = kit::Label(row, "Wins", {kNameWidth, 0, kWinsWidth, kRowHeight}, "0", 48, kit::Role::Text,
                                Align::Right, true);
        Node* best = kit::Label(row, "Best", {kNameWidth + kWinsWidth, 0, kBestWidth, kRowHeight}, "-- : --", 48,
                                kit::Role::Text, Align::Right, true);
        stats->_winsByDifficulty[mode] = wins->GetText();
        stats->_bestByDifficulty[mode] = best->GetText();
    }
}

// A card: a header band with an icon, then one row of caption and figure per entry, each row
// but the first under a rule. The card is as tall as its rows.
void StatCard(Node* cards, const StatCardSpec& table, Statistics* stats) {
    float h = kHeadHeight + kRowHeight * table.rows.size() + kCardBottom;
    Node* card = kit::Box(cards, table.name, {0, 0, kCardWidth, h}, kit::Role::Card, 48);
    kit::Arrange(card, engine::LayoutKind::Vertical, {.padding = {kSide, 0, kSide, kCardBottom}});
    CardHead(card, table.headerKey, table.sprite);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        Node* row = kit::Group(card, "Row" + std::to_string(i), {0, 0, kRowWidth, kRowHeight});
        if (i > 0) kit::Box(row, "Rule", {0, 0, kRowWidth, 2}, kit::Role::CardAlt);
        Node* caption = kit::KeyLabel(row, "Caption", {0, 0, kCaptionWidth, kRowHeight}, table.rows[i].captionKey, 40,
                                      kit::Role::Subtle, Align::Left);
        caption->GetText()->SetWrap(true);
        Node* figure = kit::Label(row, "Value", {kCaptionWidth, 0, kRowWidth - kCaptionWidth, kRowHeight}, "0", 48,
                                  kit::Role::Text, Align::Right, true);
        stats->*table.rows[i].figure = figure->GetText();
    }
}

}  // namespace

StatisticsScreen::~StatisticsScreen() {
    if (instance == this) instance = nullptr;
}

void StatisticsScreen::Show() {
    kit::OpenPanel(page);
    opened.Invoke();
}

void StatisticsScreen::OnEnable() {
    if (statistics) statistics->UpdateStatistics();
}

void StatisticsScreen::Open() {
    if (page) page->SetActive(true);
}

void StatisticsScreen::Close() {
    if (page) page->SetActive(false);
    kit::ClosePanel(page);
}

Statistics* BuildStatisticsScreen(Node* parent, StatisticsScreen** screenOut) {
    Node* holder = parent->CreateChild("Statistics");
    holder->SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
    auto* stats = holder->AddBehaviour<Statistics>();

    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(holder, "StatisticsScreen", "Statistics", nullptr, &body, &back);
    auto* screen = page->AddBehaviour<StatisticsScreen>();
    screen->page = page;
    screen->statistics = stats;
    back->GetButton()->onClick.AddListener([screen] { screen->Close(); });
    kit::RegisterPanel(page, kit::PanelKind::Panel);

    // The cards stand in a column: a card that gains a row pushes the ones below it.
    kit::Arrange(body, engine::LayoutKind::Vertical, {.spacing = 20, .padding = {40, 20, 40, 0}});
    StatCard(body, kCards[0], stats);
    DifficultyCard(body, stats);
    for (std::size_t k = 1; k < std::size(kCards); ++k) StatCard(body, kCards[k], stats);
    // A time shows a dash until the first win gives it a value.
    stats->_bestTime->SetText("-- : --");
    stats->_averageTime->SetText("-- : --");

    page->SetActive(false);
    if (screenOut) *screenOut = screen;
    return stats;
}
