#include "progression/StatisticsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <numeric>
#include <span>
#include <string>

#include "platform/Localization.h"
#include "platform/Node.h"
#include "play/Clock.h"
#include "play/Session.h"
#include "progression/Achievements.h"
#include "progression/Keeper.h"
#include "progression/Statistics.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

namespace {

// A row of a card: its caption and the text that shows its figure.
struct StatRow {
    const char* captionKey;
    engine::Text* StatisticsScreen::*figure;
};

struct StatCardSpec {
    const char* name;
    const char* headerKey;
    const char* sprite;
    // Only a view: the row arrays must outlive the card table, which they do as namespace
    // constants.
    std::span<const StatRow> rows;
};

constexpr StatRow kGames[] = {
    {"Games played", &StatisticsScreen::_gamesPlayed},
    {"Games won", &StatisticsScreen::_gamesWon},
    {"Wins without mistakes", &StatisticsScreen::_gamesPlayedWithoutMistakes},
    {"Win rate", &StatisticsScreen::_winLoss},
};
constexpr StatRow kTimes[] = {
    {"Best time", &StatisticsScreen::_bestTime},
    {"Average time", &StatisticsScreen::_averageTime},
};
constexpr StatRow kSeries[] = {
    {"Current series", &StatisticsScreen::_series},
    {"Best series", &StatisticsScreen::_bestSeries},
};
constexpr StatCardSpec kCards[] = {
    {"Games", "Games", "icon:chart", kGames},
    {"Time", "Time", "icon:star", kTimes},
    {"Series", "Series", "icon:trophy", kSeries},
};

constexpr float kCardWidth = 1000, kSide = 40, kHeadHeight = 100, kRowHeight = 84, kCardBottom = 20;
// The row is 1000 - 2 * 40 = 920 wide, which leaves 920 - 660 = 260 for the figure.
constexpr float kRowWidth = kCardWidth - 2 * kSide, kCaptionWidth = 660;

void CardHead(Node* card, const char* headerKey, const char* sprite) {
    Node* head = kit::Group(card, "Head", {0, 0, kRowWidth, kHeadHeight});
    kit::Icon(head, "Icon", {0, 25, 64, 64}, sprite, kit::Role::Accent);
    kit::KeyLabel(head, "Header", {85, 15, kRowWidth - 85, 84}, headerKey, 48, kit::Role::Text, Align::Left, true);
}

// The table of the difficulties, and of the player's own puzzles last: one row each, its wins and
// its best time in two columns under their captions, so Easy and Expert read side by side.
void DifficultyCard(Node* cards, StatisticsScreen* screen) {
    // "Свои" in the table, where the board says "Своя" (головоломка).
    static const char* const kNames[] = {"Easy", "Medium", "Hard", "Expert", "Custom row"};
    constexpr int kRows = std::size(kNames);
    constexpr float kCaptionsHeight = 56, kNameWidth = 340, kWinsWidth = 220;
    constexpr float kBestWidth = kRowWidth - kNameWidth - kWinsWidth;
    float h = kHeadHeight + kCaptionsHeight + kRowHeight * kRows + kCardBottom;
    Node* card = kit::Box(cards, "ByDifficulty", {0, 0, kCardWidth, h}, kit::Role::Card, 48);
    kit::Arrange(card, engine::LayoutKind::Vertical, {.padding = {kSide, 0, kSide, kCardBottom}});
    CardHead(card, "By difficulty", "icon:play");
    Node* captions = kit::Group(card, "Captions", {0, 0, kRowWidth, kCaptionsHeight});
    kit::KeyLabel(captions, "Wins", {kNameWidth, 0, kWinsWidth, kCaptionsHeight}, "Wins column", 34, kit::Role::Subtle,
                  Align::Right);
    kit::KeyLabel(captions, "Best", {kNameWidth + kWinsWidth, 0, kBestWidth, kCaptionsHeight}, "Best time", 34,
                  kit::Role::Subtle, Align::Right);
    for (int mode = 0; mode < kRows; ++mode) {
        Node* row = kit::Group(card, kNames[mode], {0, 0, kRowWidth, kRowHeight});
        kit::Box(row, "Rule", {0, 0, kRowWidth, 2}, kit::Role::CardAlt);
        kit::KeyLabel(row, "Caption", {0, 0, kNameWidth, kRowHeight}, kNames[mode], 40, kit::Role::Subtle, Align::Left);
        Node* wins = kit::Label(row, "Wins", {kNameWidth, 0, kWinsWidth, kRowHeight}, "0", 48, kit::Role::Text,
                                Align::Right, true);
        Node* best = kit::Label(row, "Best", {kNameWidth + kWinsWidth, 0, kBestWidth, kRowHeight}, "-- : --", 48,
                                kit::Role::Text, Align::Right, true);
        screen->_winsByDifficulty[mode] = wins->GetText();
        screen->_bestByDifficulty[mode] = best->GetText();
    }
}

// A card: a header band with an icon, then one row of caption and figure per entry, each row
// but the first under a rule. The card is as tall as its rows.
void StatCard(Node* cards, const StatCardSpec& table, StatisticsScreen* screen) {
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
        screen->*table.rows[i].figure = figure->GetText();
    }
}

void Put(engine::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

}  // namespace

void StatisticsScreen::Awake() {
    instance = this;
    onChanged_ = Statistics::changed.Subscribe([this] { Draw(); });
}

StatisticsScreen::~StatisticsScreen() {
    if (instance == this) instance = nullptr;
}

std::string StatisticsScreen::ClockText(double seconds) {
    // The board's own clock text, so a time reads the same on the board, in the completion dialog
    // and here; hours are kept rather than dropped.
    std::int64_t ms = std::llround(std::max(0.0, seconds) * 1000.0);
    return play::TimeText(static_cast<float>(ms / 1000));
}

std::string StatisticsScreen::PercentText(float ratio) {
    // Halves round away from zero, where printf would round them to even. The product is exact:
    // a float times 100 fits in a double.
    double percent = std::round(static_cast<double>(ratio) * 100.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", percent);
    std::string digits = buf;
    bool ru = engine::Localization::Current().SelectedLocale() == "ru";
    // Russian groups with a no-break space and sets the sign apart with one too.
    const std::string group = ru ? "\u00A0" : ",";
    std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (std::size_t k = first; k < digits.size(); ++k) {
        if (k > first && (digits.size() - k) % 3 == 0) text += group;
        text += digits[k];
    }
    return text + (ru ? "\u00A0%" : "%");
}

void StatisticsScreen::Draw() {
    if (!statistics) return;
    const auto& s = statistics->StatisticsData;
    Put(_gamesPlayed, std::to_string(s.Games));
    Put(_gamesWon, std::to_string(s.Wons));
    Put(_gamesPlayedWithoutMistakes, std::to_string(s.GamesWonWithoutMistakes));

    std::string ratio = PercentText(s.Games <= 0 ? 0.0f : static_cast<float>(s.Wons) / static_cast<float>(s.Games));
    Put(_weeklyWinLoss, ratio);
    Put(_winLoss, ratio);

    // Until the first win the times keep what the page shows.
    if (!s.Times.empty()) {
        int best = *std::min_element(s.Times.begin(), s.Times.end());
        double sum = std::accumulate(s.Times.begin(), s.Times.end(), 0.0);
        Put(_bestTime, ClockText(best));
        Put(_averageTime, ClockText(sum / static_cast<double>(s.Times.size())));
    }

    // The wins the achievements count per difficulty, the player's own puzzles' count, and the
    // best time the board keeps for each.
    const int wins[] = {Achievements::EasyGameComplete, Achievements::NormalGameComplete, Achievements::HardGameComplete,
                        Achievements::ExpertGameComplete, Statistics::CustomWins()};
    for (int mode = 0; mode < static_cast<int>(std::size(wins)); ++mode) {
        Put(_winsByDifficulty[mode], std::to_string(wins[mode]));
        float best = play::Session::BestTime(mode);
        Put(_bestByDifficulty[mode], best < std::numeric_limits<float>::max() ? ClockText(best) : "-- : --");
    }

    Put(_series, std::to_string(s.Series));
    Put(_bestSeries, std::to_string(s.BestSeries));
}

void StatisticsScreen::Show() {
    kit::OpenPanel(page);
    opened.Invoke();
}

void StatisticsScreen::OnEnable() {
    // The record's change is what draws the page.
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
    Statistics* record = &Keep<Statistics>(holder);

    Node* body = nullptr;
    Node* back = nullptr;
    Node* page = kit::Page(holder, "StatisticsScreen", "Statistics", nullptr, &body, &back);
    auto* screen = page->AddBehaviour<StatisticsScreen>();
    screen->page = page;
    screen->statistics = record;
    back->GetButton()->onClick.AddListener([screen] { screen->Close(); });
    kit::RegisterPanel(page, kit::PanelKind::Panel);

    // The cards stand in a column: a card that gains a row pushes the ones below it.
    kit::Arrange(body, engine::LayoutKind::Vertical, {.spacing = 20, .padding = {40, 20, 40, 0}});
    StatCard(body, kCards[0], screen);
    DifficultyCard(body, screen);
    for (std::size_t k = 1; k < std::size(kCards); ++k) StatCard(body, kCards[k], screen);
    // A time shows a dash until the first win gives it a value.
    screen->_bestTime->SetText("-- : --");
    screen->_averageTime->SetText("-- : --");

    page->SetActive(false);
    if (screenOut) *screenOut = screen;
    return record;
}
