#include "progression/StatisticsScreen.h"

#include <string>

#include "menus/MainMenu.h"
#include "menus/Navigation.h"
#include "platform/Node.h"
#include "progression/Statistics.h"
#include "services/AnalitycManager.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

namespace {

// A card with a header and rows of caption and figure; returns the figures' texts in order.
std::vector<engine::Text*> StatCard(Node* body, const std::string& name, float y, const std::string& headerKey,
                                    const std::string& sprite, std::initializer_list<const char*> rows) {
    const float rowH = 100;
    float h = 120 + rowH * rows.size() + 20;
    Node* card = kit::Box(body, name, {40, y, 1000, h}, kit::Role::Card, 48);
    kit::Icon(card, "Icon", {40, 35, 64, 64}, sprite, kit::Role::Accent);
    kit::KeyLabel(card, "Header", {125, 25, 835, 84}, headerKey, 48, kit::Role::Text, Align::Left, true);
    std::vector<engine::Text*> values;
    float ry = 120;
    int i = 0;
    for (const char* key : rows) {
        Node* row = card->CreateChild(std::string("Row") + std::to_string(i++));
        row->SetRect(40, ry, 920, rowH);
        if (i > 1) kit::Box(row, "Rule", {0, 0, 920, 2}, kit::Role::CardAlt);
        Node* caption = kit::KeyLabel(row, "Caption", {0, 0, 660, rowH}, key, 40, kit::Role::Subtle, Align::Left);
        caption->GetText()->SetWrap(true);
        values.push_back(kit::Label(row, "Value", {660, 0, 260, rowH}, "0", 48, kit::Role::Text, Align::Right, true)->GetText());
        ry += rowH;
    }
    return values;
}

}  // namespace

StatisticsScreen::~StatisticsScreen() {
    if (instance == this) instance = nullptr;
}

void StatisticsScreen::Show() {
    if (MainMenu::intance) MainMenu::intance->OpenPanel(page);
    if (AnalitycManager::instance) AnalitycManager::instance->OpenStatisticScreen();
}

void StatisticsScreen::OnEnable() {
    if (statistics) statistics->UpdateStatistics();
}

void StatisticsScreen::Open() {
    if (page) page->SetActive(true);
}

void StatisticsScreen::Close() {
    if (page) page->SetActive(false);
    if (MainMenu::intance) MainMenu::intance->ClosePanel(page);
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
    Navigation::RegisterPanel(page, PanelKind::Panel);

    auto games = StatCard(body, "Games", 20, "Games", "icon:chart",
                          {"Games played", "Games won", "Wins without mistakes", "Win rate"});
    stats->_gamesPlayed = games[0];
    stats->_gamesWon = games[1];
    stats->_gamesPlayedWithoutMistakes = games[2];
    stats->_winLoss = games[3];
    auto times = StatCard(body, "Time", 580, "Time", "icon:star", {"Best time", "Average time"});
    stats->_bestTime = times[0];
    stats->_averageTime = times[1];
    // A time shows a dash until the first win gives it a value.
    times[0]->SetText("--:--");
    times[1]->SetText("--:--");
    auto series = StatCard(body, "Series", 940, "Series", "icon:trophy", {"Current series", "Best series"});
    stats->_series = series[0];
    stats->_bestSeries = series[1];

    page->SetActive(false);
    if (screenOut) *screenOut = screen;
    return stats;
}
