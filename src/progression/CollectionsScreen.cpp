/*
 * Builds the sticker collections as a tree of nodes and hands the parts that change at run time to
 * one Packs behaviour. The pack cells, the achievements entry and the one-time tip hang on the
 * tab, while the opened pack, the gift and the drawn sticker are panels under a separate holder
 * that also carries the Packs. BuildCollectionsScreen creates the Packs first, because the panel
 * builders store their nodes in its fields. Their buttons call back into it through a plain
 * pointer, so it must live as long as they do.
 */
#include "progression/CollectionsScreen.h"

#include <string>

#include "platform/Node.h"
#include "progression/Achievements.h"
#include "progression/AchievementsScreen.h"
#include "progression/Pack.h"
#include "progression/Packs.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"
#include "ui/KeyboardFocus.h"

using engine::Align;
using engine::Color;
using engine::Node;

namespace {

constexpr float W = engine::kCanvasWidth;
constexpr float H = engine::kCanvasHeight;
const kit::Tint kPicture = kit::Fixed(Color::White());

void OnClick(Node* n, std::function<void()> f) { n->AddButton().onClick.AddListener(std::move(f)); }

// A pack on the tab: its picture, name, owned count and the owned share as a bar.
constexpr engine::Vec2 kPackCell{313, 390};

// p counts from zero while node names and picture paths count from one: p = 0 gives "Pack1",
// "stickers/packs/pack1" and "stickers/packs/pack1_closed". The cell starts on the closed picture
// with placeholder texts, and the Pack keeps the nodes that are redrawn later.
Pack* PackCell(Node* grid, int p) {
    Node* cell = kit::Box(grid, "Pack" + std::to_string(p + 1), {0, 0, kPackCell.x, kPackCell.y}, kit::Role::Card, 40);
    auto* pack = cell->AddBehaviour<Pack>();
    // The cell starts locked: its button has to be made interactable before a tap can open the
    // pack.
    cell->AddButton().SetInteractable(false);
    pack->button = cell;
    pack->_openSprite = "stickers/packs/pack" + std::to_string(p + 1);
    pack->_closedSprite = pack->_openSprite + "_closed";
    pack->image = kit::Icon(cell, "Picture", {76, 14, 161, 201}, pack->_closedSprite, kPicture);
    // From the top, so a name on one line and one on two start at the same height.
    Node* name = kit::Label(cell, "Name", {12, 220, kPackCell.x - 24, 84}, "???", 30, kit::Role::Text, Align::Top, true);
    name->GetText()->SetWrap(true);
    pack->_packNameText = name;
    pack->_stickerCountText = kit::Label(cell, "Count", {12, 308, kPackCell.x - 24, 34}, "(0/9)", 28, kit::Role::Subtle);
    kit::Box(cell, "Track", {56, 354, kPackCell.x - 112, 12}, kit::Role::CardAlt, 6);
    // Lies exactly over the track, so the uncovered part of the track shows what is still missing.
    // Both are 313 - 112 = 201 wide, which leaves 56 on either side of the cell. The fill starts
    // at 0, so a fresh cell shows the track alone.
    pack->_closeImage = kit::Box(cell, "Owned", {56, 354, kPackCell.x - 112, 12}, kit::Role::Accent, 6);
    pack->_closeImage->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    pack->_closeImage->GetImage()->SetFillAmount(0);
    OnClick(cell, [pack, p] { pack->OpenPack(p); });
    return pack;
}

// A sticker tile of an opened pack.
Node* StickerTile(Node* parent) {
    // Position 0, 0 is enough because the grid of the opened pack places its tiles. The size has
    // to match that grid's cellSize of 300 by 330. Picture and name start empty and are filled in
    // after the tile is made.
    Node* tile = kit::Group(parent, "Sticker", {0, 0, 300, 330});
    kit::Icon(tile, "Picture", {30, 6, 240, 240}, "", kPicture);
    Node* name = kit::Label(tile, "Name", {0, 250, 300, 76}, "", 32, kit::Role::Text, Align::Top, true);
    name->GetText()->SetWrap(true);
    return tile;
}

// The opened pack: its name, count and bar, and one grid of tiles per pack.
void BuildPackView(Node* holder, Packs& packs) {
    Node* view = kit::Box(holder, "PackView", {0, 0, W, H}, kit::Role::Page);
    kit::Backdrop(view, kit::Role::Page);
    kit::RegisterPanel(view, kit::PanelKind::Panel);
    // Built without a callback; the listener that closes the pack is added further down, once the
    // view is complete.
    Node* back = kit::IconButton(view, "Back", {24, 35, 100, 100}, "icon:back", kit::Role::Text, nullptr);
    packs._collectionName = kit::Label(view, "Title", {140, 35, W - 280, 100}, "", 56, kit::Role::Text, Align::Center, true);
    packs._collectionCount = kit::Label(view, "Count", {140, 140, W - 280, 56}, "", 40, kit::Role::Subtle);
    kit::Box(view, "Track", {240, 212, W - 480, 16}, kit::Role::CardAlt, 8);
    packs._collectionBar = kit::Box(view, "Owned", {240, 212, W - 480, 16}, kit::Role::Accent, 8);
    packs._collectionBar->GetImage()->SetFillMethod(engine::FillMethod::Horizontal);
    Node* card = kit::Box(view, "Card", {40, 270, W - 80, 1180}, kit::Role::Card, 48);
    // One hidden grid per pack, pushed in pack order, so _parentPacks[p] belongs to the same pack
    // as _packs[p] on the tab. Both loops run to _countOfCollections and have to stay in step.
    for (int p = 0; p < packs._countOfCollections; ++p) {
        Node* grid = kit::Group(card, "Pack" + std::to_string(p + 1), {0, 0, W - 80, 1180});
        // Three columns take 3 * 300 + 2 * 36 = 972 in width and three rows 3 * 330 + 2 * 36 =
        // 1062 in height, which fits the card's 1180. A fourth row would run past the card.
        auto& layout = grid->AddLayout(engine::LayoutKind::Grid);
        layout.cellSize = {300, 330};
        layout.columns = 3;
        layout.spacing = 36;
        grid->SetActive(false);
        packs._parentPacks.push_back(grid);
    }
    // Hands over the function itself, not a node: tiles are made by calling it with a parent, and
    // none exist yet at this point.
    packs._tileTemplate = StickerTile;
    packs._collectionView = view;
    Packs* owner = &packs;
    back->GetButton()->onClick.AddListener([owner] { owner->ClosePack(); });
    kit::BackButtons(view, {back});
    view->SetActive(false);
}

// The give-reward panel: the gift and the button that draws.
void BuildGiveReward(Node* holder, Packs& packs) {
    Node* card = nullptr;
    const float w = 900, h = 1060;
    // ModalCard returns the whole panel and writes the card inside it to the last argument.
    // Contents go on the card, while hiding and registering work on the panel.
    Node* panel = kit::ModalCard(holder, "GiveRewardPanel", {(W - w) / 2, (H - h) / 2, w, h}, &card);
    kit::RegisterPanel(panel, kit::PanelKind::Panel);
    kit::KeyLabel(card, "Title", {40, 60, w - 80, 90}, "Your gift", 60, kit::Role::Text, Align::Center, true);
    Node* note = kit::KeyLabel(card, "Note", {80, 160, w - 160, 130}, "Gift note", 38, kit::Role::Subtle, Align::Top);
    note->GetText()->SetWrap(true);
    // A corner radius of half the 460 side makes this a disc. Its centre is at height 300 + 230 =
    // 530, the same as the gift's 350 + 180, so the two must be moved together.
    kit::Box(card, "Glow", {w / 2 - 230, 300, 460, 460}, kit::Fixed(Color::Bytes(255, 205, 70, 90)), 230);
    kit::Icon(card, "Gift", {w / 2 - 180, 350, 360, 360}, "rewards/gift", kPicture);
    Packs* owner = &packs;
    kit::MainButton(kit::TextButton(card, "Draw", {90, h - 220, w - 180, 140}, "Draw a sticker", kit::Role::Accent,
                                    kit::Role::OnAccent, [owner] { owner->RandomSticker(); }, 52));
    panel->SetActive(false);
    packs._giveRewardPanel = panel;
}

// The drawn sticker, with its take and draw-again buttons.
void BuildStickerScreen(Node* holder, Packs& packs) {
    Node* card = nullptr;
    const float w = 900, h = 1180;
    Node* screen = kit::ModalCard(holder, "StickerScreen", {(W - w) / 2, (H - h) / 2, w, h}, &card);
    kit::RegisterPanel(screen, kit::PanelKind::Panel);
    // Packs gets both nodes: the screen is the whole modal that is shown or hidden, and
    // StickerPanel is the card within it.
    packs._stickerScreen = screen;
    packs.StickerPanel = card;
    packs._new = kit::Box(card, "New", {w / 2 - 110, 50, 220, 70}, kit::Role::Accent, 35);
    kit::KeyLabel(packs._new, "Text", {0, 0, 220, 70}, "New sticker", 36, kit::Role::OnAccent, Align::Center, true);
    packs._givedSticker = kit::Icon(card, "Sticker", {w / 2 - 230, 140, 460, 460}, "", kPicture);
    packs._nameSticker = kit::Label(card, "Name", {40, 620, w - 80, 90}, "", 56, kit::Role::Text, Align::Center, true);
    packs._CountInPackText = kit::Label(card, "CountInPack", {40, 715, w - 80, 60}, "", 40, kit::Role::Subtle);
    // Shares the band at height 715 with the count in the pack, so only one of the two can be
    // visible at a time without overlapping.
    packs._haveAStickerText = kit::KeyLabel(card, "HaveIt", {60, 715, w - 120, 60}, "Sticker already owned", 40, kit::Role::Subtle);
    Packs* owner = &packs;
    Node* take = kit::TextButton(card, "Take", {90, 840, w - 180, 140}, "Take sticker", kit::Role::Accent,
                                 kit::Role::OnAccent, [owner] { owner->GotSticker(); }, 52);
    // Return and Escape both take the sticker: it is the way out of the panel.
    kit::MainButton(take);
    kit::BackButtons(screen, {take});
    packs.TryAgainButton = kit::TextButton(card, "TryAgain", {90, 1010, w - 180, 120}, "Draw again", kit::Role::CardAlt,
                                           kit::Role::Accent, [owner] { owner->StartVideo(); }, 44);
    // How many draws again are left, in a disc at the button's end.
    Node* left = kit::Box(packs.TryAgainButton, "Left", {w - 180 - 110, 20, 80, 80}, kit::Role::Accent, 40);
    packs._drawsLeftText = kit::Label(left, "Text", {0, 0, 80, 80}, "", 38, kit::Role::OnAccent, Align::Center, true);
    screen->SetActive(false);
}

// The tip shown the first time the tab opens.
Node* BuildLearnSticker(Node* tab) {
    // The tip is a child of the tab and anchored to fill it, so it covers the tab alone and its
    // card stays centred whatever size the tab has. Closing only hides the node, which lets it be
    // shown again.
    auto pal = kit::Colors();
    Node* tip = kit::Group(tab, "LearnSticker", {});
    tip->SetAnchors(engine::Anchors::Fill());
    kit::Backdrop(tip, kit::Fixed(pal.scrim));
    const float w = 900, h = 840;
    Node* card = kit::Box(tip, "Card", {}, kit::Role::Card, 48);
    card->SetAnchors(engine::Anchors::Centered({w, h}));
    kit::Icon(card, "Gift", {w / 2 - 120, 50, 240, 240}, "rewards/gift", kPicture);
    kit::KeyLabel(card, "Title", {40, 310, w - 80, 90}, "Learn sticker title", 56, kit::Role::Text, Align::Center, true);
    Node* text = kit::KeyLabel(card, "Text", {70, 410, w - 140, 280}, "Learn sticker text", 38, kit::Role::Subtle, Align::Top);
    text->GetText()->SetWrap(true);
    Node* gotIt = kit::TextButton(card, "Close", {90, h - 180, w - 180, 120}, "Got it", kit::Role::Accent,
                                  kit::Role::OnAccent, [tip] { tip->SetActive(false); }, 48);
    kit::MainButton(gotIt);
    kit::BackButtons(tip, {gotIt});
    tip->SetActive(false);
    return tip;
}

}  // namespace

// Packs sits on a holder under parent and not on the tab, so hiding the tab does not take the
// object or its panels with it. The returned struct only points at nodes that the tree holds.
CollectionsScreen BuildCollectionsScreen(Node* parent, Node* tab) {
    CollectionsScreen s;
    Node* holder = parent->CreateChild("Collections");
    holder->SetRect(0, 0, W, H);
    s.packs = holder->AddBehaviour<Packs>();
    Packs& packs = *s.packs;

    kit::KeyLabel(tab, "Title", {60, 70, 700, 110}, "Collections", 76, kit::Role::Text, Align::Left, true);
    packs._totalText = kit::Label(tab, "Total", {700, 90, 320, 80}, "", 44, kit::Role::Accent, Align::Right, true);
    // Room for three rows of three: 3 * 390 + 2 * 24 = 1218 high, ending at 210 + 1218 = 1428,
    // just above the achievements entry at 1460. Three columns need 3 * 313 + 2 * 24 = 987 of the
    // 1000 available.
    Node* grid = kit::Group(tab, "Packs", {40, 210, 1000, 3 * kPackCell.y + 2 * 24});
    auto& layout = grid->AddLayout(engine::LayoutKind::Grid);
    layout.cellSize = kPackCell;
    layout.columns = 3;
    layout.spacing = 24;
    for (int p = 0; p < packs._countOfCollections; ++p) packs._packs.push_back(PackCell(grid, p));

    // The achievements live here beside the stickers: both are what a player collects.
    s.achievementsButton = kit::Box(tab, "Achievements", {40, 1460, 1000, 220}, kit::Role::Card, 48);
    kit::Icon(s.achievementsButton, "Medal", {40, 40, 140, 140}, "rewards/medal3", kPicture);
    kit::KeyLabel(s.achievementsButton, "Title", {210, 40, 600, 80}, "Achievements", 50, kit::Role::Text, Align::Left, true);
    Node* earned = kit::Label(s.achievementsButton, "Earned", {210, 120, 600, 60}, "", 38, kit::Role::Subtle, Align::Left);
    Node* arrow = kit::Icon(s.achievementsButton, "Arrow", {880, 70, 80, 80}, "icon:back", kit::Role::Subtle);
    // The back icon turned half round serves as the arrow that leads onward.
    arrow->SetRotation(180);
    // The instance is looked up at the tap, so the achievements page may be built after this
    // screen; without one the tap does nothing.
    OnClick(s.achievementsButton, [] {
        if (AchievementsScreen::instance) AchievementsScreen::instance->Show();
    });
    // Sums the tiers of all families on each call, so the total follows the tier tables. With 5 of
    // 40 tiers earned the line ends in ": 5/40".
    auto showEarned = [earned] {
        int all = 0;
        for (int i = 0; i < Achievements::kFamilies; ++i) all += Achievements::TierCount(i);
        earned->GetText()->SetText(kit::T("Achievements earned") + ": " + std::to_string(Achievements::EarnedCount()) + "/" +
                                   std::to_string(all));
    };
    // The label is built empty and gets its text when the tab is shown, so it picks up tiers
    // earned in the meantime.
    kit::OnShow(tab, showEarned);

    s.learnSticker = BuildLearnSticker(tab);
    BuildPackView(holder, packs);
    BuildGiveReward(holder, packs);
    BuildStickerScreen(holder, packs);
    return s;
}

// Asking uses the answer up: the flag is cleared before the tip is on screen, so a caller that
// gets true has to show it then.
bool TakeLearnSticker() {
    if (!Packs::needLearnSticker()) return false;
    Packs::SetneedLearnSticker(false);
    return true;
}
