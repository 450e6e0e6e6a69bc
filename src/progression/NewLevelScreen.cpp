#include "progression/NewLevelScreen.h"

#include <iterator>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "play/Player.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"
#include "ui/KeyboardFocus.h"

using engine::Align;
using engine::Node;

namespace {

// A notice: an icon beside its text, on a rounded strip.
struct NoticeSpec {
    const char* name;
    const char* sprite;
    const char* key;
    // Height of the whole strip. The text gets 10 less above and below, so 150 leaves it 130 and
    // the 260 of kLevelOne leaves it 240.
    float height = 150;
};

// The longest notice: four lines in Russian.
constexpr NoticeSpec kLevelOne{"LevelOne", "icon:chart", "Level one notice", 260};
// In the order of the feature entries.
constexpr NoticeSpec kFeatures[] = {
    {"Medium", "icon:play", "Unlocked Medium"},
    {"Tournaments", "icon:trophy", "Unlocked Tournaments"},
    {"Hard", "icon:play", "Unlocked Hard"},
    {"Themes", "icon:palette", "Unlocked Themes"},
    {"Expert", "icon:play", "Unlocked Expert"},
};
// The builder walks both arrays with one index, so a feature added to only one of them stops the
// build here. The order is not checked and must be kept by hand.
static_assert(std::size(kFeatures) == std::tuple_size_v<decltype(NewLevelScreen::features)>);

// The column's paddings, gaps and parts add up to this height: 50 + 180 + 20 + 90 + 70 + 30 + 480
// + 30 + 110 + 40 = 1100. A part that grows needs the same amount taken or added elsewhere.
constexpr engine::Vec2 kCard{900, 1100};
constexpr float kListWidth = 800, kListHeight = 480;

// Empty room in the card's column, where a gap differs from the others.
void Gap(Node* column, float height) { kit::Group(column, "Gap", {0, 0, 0, height}); }

Node* Notice(Node* list, const NoticeSpec& notice) {
    constexpr float kIcon = 80, kSide = 30, kGap = 25, kTextMargin = 10;
    Node* row = kit::Box(list, notice.name, {0, 0, kListWidth, notice.height}, kit::Role::CardAlt, 36);
    kit::Flow flow{.spacing = kGap, .padding = {kSide, kTextMargin, kSide, kTextMargin}, .across = engine::Place::Center};
    kit::Arrange(row, engine::LayoutKind::Horizontal, flow);
    kit::Icon(row, "Icon", {0, 0, kIcon, kIcon}, notice.sprite, kit::Role::Accent);
    // What the paddings, icon and gap leave of the row: 800 - 60 - 80 - 25 = 635.
    float textW = kListWidth - 2 * kSide - kIcon - kGap;
    Node* text =
        kit::KeyLabel(row, "Text", {0, 0, textW, notice.height - 2 * kTextMargin}, notice.key, 38, kit::Role::Text, Align::Left);
    text->GetText()->SetWrap(true);
    row->SetActive(false);
    return row;
}

// Keeps the card as tall as the notices it shows, so a level that brought one notice is not an
// empty card around it.
class FitToNotices : public engine::Behaviour {
public:
    Node* card = nullptr;
    Node* list = nullptr;
    float spacing = 0;
    float fixedHeight = 0;  // everything in the card but the notices

    void LateUpdate() override {
        float h = 0;
        int shown = 0;
        for (std::size_t i = 0; i < list->ChildCount(); ++i)
            if (Node* n = list->Child(i); n->ActiveSelf()) h += n->Size().y, ++shown;
        if (shown > 1) h += spacing * static_cast<float>(shown - 1);
        list->SetSize({list->Size().x, h});
        engine::Vec2 size{card->Size().x, fixedHeight + h};
        if (!(card->Size() == size)) card->SetAnchors(engine::Anchors::Centered(size));
    }
};

}  // namespace

NewLevelScreen BuildNewLevelScreen(Node* parent) {
    NewLevelScreen s;
    Node* card = nullptr;
    s.panel = kit::ModalCard(parent, "NewLevelPanel", {0, 0, kCard.x, kCard.y}, &card);
    card->SetAnchors(engine::Anchors::Centered(kCard));
    // Top to bottom: the star, the title with the level under it, the notices, the button.
    kit::Arrange(card, engine::LayoutKind::Vertical, {.padding = {0, 50, 0, 40}, .across = engine::Place::Center});
    const float textW = kCard.x - 80;
    kit::Icon(card, "Star", {0, 0, 180, 180}, "icon:star", kit::Role::Accent);
    Gap(card, 20);
    kit::KeyLabel(card, "Title", {0, 0, textW, 90}, "New level", 66, kit::Role::Text, Align::Center, true);
    Node* level = kit::Label(card, "Level", {0, 0, textW, 70}, "", 46, kit::Role::Subtle);
    level->AddBehaviour<kit::LocalizedText>("LeveL", [](const std::string& s) {
        return s + " " + std::to_string(PlayerStats::lvl());
    });
    Gap(card, 30);

    // The notices that show sit together in the middle of their room.
    constexpr float kNoticeGap = 24;
    kit::Flow centred{.spacing = kNoticeGap, .along = engine::Place::Center, .across = engine::Place::Center};
    Node* list = kit::Column(card, "Notices", {0, 0, kListWidth, kListHeight}, centred);
    s.levelOne.push_back(Notice(list, kLevelOne));
    for (std::size_t k = 0; k < s.features.size(); ++k) s.features[k] = Notice(list, kFeatures[k]);
    Gap(card, 30);

    Node* panel = s.panel;
    s.closeButton = kit::TextButton(card, "Close", {0, 0, 500, 110}, "Great", kit::Role::Accent, kit::Role::OnAccent,
                                    [panel] { panel->SetActive(false); });
    kit::MainButton(s.closeButton);
    auto* fit = s.panel->AddBehaviour<FitToNotices>();
    fit->card = card;
    fit->list = list;
    fit->spacing = kNoticeGap;
    fit->fixedHeight = kCard.y - kListHeight;
    kit::BackButtons(s.panel, {s.closeButton});
    kit::RegisterPanel(s.panel, kit::PanelKind::Notice);
    s.panel->SetActive(false);
    return s;
}
