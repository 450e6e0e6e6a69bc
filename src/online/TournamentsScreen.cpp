/*
 * Builds the tournaments tab as a tree of nodes: the player's strip, one tab and one view per
 * tournament kind, and the nickname and avatar panels. BuildTournamentsScreen makes the avatar
 * component first, then the strip, tabs and views, hands the views and status nodes to
 * ServerController, and builds the two panels last. Buttons made without an action get their
 * listeners at the end, when every node they touch exists. One index ties a kind to its tab
 * button, caption and view, and it is also what ChangeList and onListShown work with. The
 * listeners hold plain pointers to nodes and components, so they count on those staying alive as
 * long as the screen.
 */
#include "online/TournamentsScreen.h"

#include <string>

#include "online/ChangeAvatar.h"
#include "online/Nickname.h"
#include "online/ServerController.h"
#include "online/TournamentKinds.h"
#include "online/TournamentView.h"
#include "platform/Node.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Color;
using engine::Node;
using kit::Role;

namespace {

// Used to centre the two modal cards; the tab's own content is laid out from kContentW instead.
constexpr float W = engine::kCanvasWidth;
constexpr float kContentW = 1000;
constexpr float kRowH = 64;
// Matches the top ten that a view shows of a list; the table card and its row column are sized
// from it.
constexpr int kTableRows = 10;

// Copied into each view's colors, and the first one tints the cup of a fresh row. AddRow gives a
// cup to places 1 to 3, hence three entries.
const std::array<Color, 3> kCups{Color::Bytes(240, 180, 20), Color::Bytes(160, 172, 184), Color::Bytes(200, 120, 60)};

kit::Flow Spaced(float spacing, engine::Insets padding = {}) {
    kit::Flow f;
    f.spacing = spacing;
    f.padding = padding;
    return f;
}

// Adds a button to a node that has none, such as a box or group. Nodes made by TextButton or
// IconButton already carry one, so their listeners go through GetButton() instead.
void OnClick(Node* n, std::function<void()> f) { n->AddButton().onClick.AddListener(std::move(f)); }

// Returns the node it hides, so a part can be built, hidden and stored in a single expression.
Node* Hidden(Node* n) {
    n->SetActive(false);
    return n;
}

// One line of a table: the cup or the place and name, the marks of the player's games when the
// kind keeps them, the score.
engine::Template RowTemplate(int marks) {
    // The count is captured by value because the template runs for each row added, long after
    // BuildView has returned.
    return [marks](Node* parent) {
        Node* row = kit::Group(parent, "Row", {0, 0, kContentW - 24, kRowH});
        Node* cup = kit::Icon(row, "cup", {12, 7, 50, 50}, "icon:trophy", kit::Fixed(kCups[0]));
        cup->SetActive(false);
        // The name gives up width to the marks: with them it ends at 16 + 560 = 576, just before
        // the marks at 584; without them it runs to 776, short of the score at 800.
        const float nameW = marks > 0 ? 560 : 760;
        kit::Label(row, "user_name", {16, 0, nameW, kRowH}, "", 38, Role::Text, Align::Left)->GetText()->SetEllipsis(true);
        if (marks > 0) {
            // A mark per game: a tick for a win, a cross for a game given up, so colour is not all
            // that tells them apart.
            constexpr float kMark = 32, kSymbol = 22;
            // Each mark takes 38 with its gap, so five marks end at 584 + 190 = 774. A sixth would
            // reach into the score column at 800.
            Node* games = kit::Row(row, "Games", {584, 16, marks * (kMark + 6), kMark}, Spaced(6));
            for (int k = 0; k < marks; ++k) {
                Node* mark = kit::Box(games, "Game" + std::to_string(k), {0, 0, kMark, kMark}, Role::CardAlt, kMark / 2);
                Node* symbol = kit::Anchor(kit::Icon(mark, "Symbol", {}, "icon:check", Role::OnAccent),
                                           engine::Anchors::Centered({kSymbol, kSymbol}));
                symbol->SetActive(false);
            }
            // Stays hidden until a row that has a game history shows it.
            games->SetActive(false);
        }
        kit::Label(row, "score", {800, 0, 150, kRowH}, "", 38, Role::Text, Align::Right, true);
        return row;
    };
}

// The nodes of one tournament's view, set on the component its kind puts there.
TournamentView* BuildView(Node* parent, const tournament::Rules& rules) {
    // Tall enough for all four blocks at once: 190 + 226 + 664 + 114 plus three gaps of 16 makes
    // 1242 of the 1250.
    Node* view = kit::Column(parent, rules.name, {0, 0, kContentW, 1250}, Spaced(16));
    // The kind decides which subclass sits on the node. It must be added before anything else
    // here, since all the parts below are stored in its fields and the button actions capture it.
    TournamentView* v = rules.addView(view);
    const tournament::ViewTexts& texts = rules.texts;

    v->_newTournament = Hidden(kit::Box(view, "NewTournament", {0, 0, kContentW, 190}, Role::CardAlt, 44));
    Node* about = kit::KeyLabel(v->_newTournament, "Text", {40, 16, 920, 60}, "New tournament", 40, Role::Text, Align::Left, true);
    about->GetText()->SetWrap(true);
    v->_joinButt = kit::TextButton(v->_newTournament, "Join", {40, 86, 450, 90}, "Join", Role::Accent, Role::OnAccent,
                                   [v] { v->LoadNewTour(); }, 40);
    // Lies exactly over the join button, so only one of the two may be shown at a time. It starts
    // hidden and the join button starts shown.
    v->_tryAgainButt = Hidden(kit::TextButton(v->_newTournament, "TryAgain", {40, 86, 450, 90}, "Try again", Role::Accent,
                                              Role::OnAccent, [v] {
                                                  // The order matters: TryAgain does the replay's own
                                                  // step first, and only then is the tournament joined
                                                  // and loaded as the join button would do it.
                                                  TournamentView::TryAgain();
                                                  v->LoadNewTour();
                                              },
                                              40));
    v->_prizeButt = Hidden(kit::TextButton(v->_newTournament, "Prize", {510, 86, 450, 90}, "Prize", Role::Card, Role::Accent,
                                           [v] { v->GetPrice(); }, 40));

    Node* status = kit::Box(view, "Status", {0, 0, kContentW, 226}, Role::Card, 48);
    v->_timeCaption = Hidden(kit::KeyLabel(status, "TimeCaption", {40, 24, 520, 44}, texts.endsIn, 32, Role::Subtle, Align::Left));
    v->_time = kit::Label(status, "Time", {40, 64, 520, 70}, "", 56, Role::Text, Align::Left, true);
    v->_startButt = Hidden(kit::TextButton(status, "Start", {620, 28, 340, 100}, "Play", Role::Accent, Role::OnAccent, rules.start));
    // Shares its place with the NotPlayed note below, so the two must not be shown together.
    v->_youAlreadyPlay = Hidden(kit::KeyLabel(status, "Played", {40, 136, 920, 40}, texts.played, 32, Role::Text, Align::Left));
    v->_youNotAlreadyPlay =
        Hidden(kit::KeyLabel(status, "NotPlayed", {40, 136, 920, 40}, texts.notPlayed, 32, Role::Subtle, Align::Left));
    v->_waitingForResult =
        Hidden(kit::KeyLabel(status, "WaitingForResult", {40, 178, 920, 34}, texts.waiting, 28, Role::Subtle, Align::Left));
    // Lets the kind add its own parts to the card once the shared ones exist and their fields are
    // set, but before the NotLoaded note is added.
    v->AddStatusParts(status);
    // Shown from the start, unlike its neighbours, because no table has loaded yet. It covers the
    // area of the time and caption, so it has to be hidden when they appear.
    v->_notLoaded = kit::KeyLabel(status, "NotLoaded", {40, 20, 920, 160}, "Not loaded", 36, Role::Subtle, Align::Left);
    v->_notLoaded->GetText()->SetWrap(true);

    Node* table = kit::Box(view, "Table", {0, 0, kContentW, kRowH * kTableRows + 24}, Role::Card, 40);
    v->_parentTable = kit::Column(table, "Rows", {12, 12, kContentW - 24, kRowH * kTableRows}, {});
    // Needs _parentTable to be set. With no rows yet, this leaves the table's card hidden until a
    // list fills it.
    v->FitTable();
    v->rowTemplate = RowTemplate(rules.marks);
    v->colors = kCups;

    // Room for one 50-high note and one row. The two notes must stay its first children in this
    // order, because the player's own row is placed after them when the table is full.
    v->_waitingAndMore = kit::Column(view, "WaitingAndMore", {0, 0, kContentW, 50 + kRowH}, Spaced(0, {12, 0, 12, 0}));
    v->_waitingForPlayer = Hidden(kit::KeyLabel(v->_waitingAndMore, "WaitingForPlayer", {0, 0, kContentW - 24, 50},
                                                "Waiting for players", 32, Role::Subtle));
    v->_manyPlayer = Hidden(kit::KeyLabel(v->_waitingAndMore, "ManyPlayer", {0, 0, kContentW - 24, 50}, "Many players", 32,
                                          Role::Subtle));
    return v;
}

void BuildNicknamePanel(Node* parent, TournamentsScreen& s) {
    Node* card = nullptr;
    const float w = 900, h = 640;
    // ModalCard returns the whole panel, which is what gets opened and closed, and gives back
    // through the last argument the card that holds the contents.
    s.nicknamePanel = kit::ModalCard(parent, "NicknamePanel", {(W - w) / 2, 520, w, h}, &card);
    card->AddButton();  // taps on the card stay on it
    kit::KeyLabel(card, "Title", {50, 40, w - 100, 90}, "Nickname", 60, Role::Text, Align::Left, true);
    Node* note = kit::KeyLabel(card, "Note", {50, 135, w - 100, 100}, "Nickname note", 34, Role::Subtle, Align::TopLeft);
    note->GetText()->SetWrap(true);
    s.nicknameNote = note;
    // Occupies the same place as the note above; the tell function in BuildTournamentsScreen shows
    // one and hides the other.
    s.nicknameProblem = Hidden(kit::KeyLabel(card, "Problem", {50, 135, w - 100, 100}, "Nickname blank", 34, Role::Accent,
                                             Align::TopLeft, true));
    s.nicknameProblem->GetText()->SetWrap(true);
    Node* box = kit::Box(card, "FieldBox", {50, 260, w - 100, 120}, Role::CardAlt, 30);
    s.nicknameField = kit::Label(box, "Field", {30, 0, w - 160, 120}, "", 48, Role::Text, Align::Left);
    s.nicknameField->GetText()->SetEllipsis(true);
    s.nicknameField->AddInputField().SetCharacterLimit(Nickname::kMaxLength);
    // Cancel and Save get no action here: their listeners need the nickname component and the tell
    // function, so BuildTournamentsScreen attaches them.
    s.nicknameCancel = kit::TextButton(card, "Cancel", {50, 460, 385, 120}, "Cancel", Role::CardAlt, Role::Accent, nullptr);
    s.nicknameSave = kit::TextButton(card, "Save", {465, 460, 385, 120}, "Save", Role::Accent, Role::OnAccent, nullptr);
    kit::RegisterPanel(s.nicknamePanel, kit::PanelKind::Panel);
    s.nicknamePanel->SetActive(false);
}

void BuildAvatarPanel(Node* parent, TournamentsScreen& s) {
    Node* card = nullptr;
    const float w = 960, h = 1240, cell = 260, gap = 30;
    s.avatarPanel = kit::ModalCard(parent, "AvatarPanel", {(W - w) / 2, 340, w, h}, &card);
    // As on the nickname card, this keeps a tap between the choices from reaching the panel
    // behind, whose click closes it.
    card->AddButton();
    kit::KeyLabel(card, "Title", {50, 40, 700, 90}, "Avatar", 60, Role::Text, Align::Left, true);
    s.avatarClose = kit::IconButton(card, "Close", {w - 140, 35, 100, 100}, "icon:close", Role::Text, nullptr);
    kit::KeyLabel(card, "Drop", {50, 130, w - 100, 44}, "Drop photo", 32, Role::Subtle, Align::Left);
    // Must already be set in s: the component is created before this function is called, and the
    // strokes and actions below are tied to it.
    ChangeAvatar* avatar = s.avatar;
    const auto& presets = AvatarPresets();
    // Runs one step past the presets on purpose: the extra cell is the photo choice.
    for (std::size_t i = 0; i <= presets.size(); ++i) {
        const bool photo = i == presets.size();
        const float x = 50 + (i % 3) * (cell + gap), y = 200 + (i / 3) * (cell + gap);
        Node* choice = kit::Box(card, photo ? "Photo" : "Preset" + std::to_string(i), {x, y, cell, cell}, Role::CardAlt, 40);
        if (photo) {
            kit::Icon(choice, "Icon", {80, 60, 100, 100}, "icon:plus", Role::Accent);
            kit::KeyLabel(choice, "Text", {10, 170, cell - 20, 50}, "Photo", 34, Role::Text);
        } else {
            Node* pic = kit::Group(choice, "Picture", {20, 20, cell - 40, cell - 40});
            pic->AddImage().SetSprite(presets[i]);
        }
        Node* stroke = kit::Box(choice, "Stroke", {0, 0, cell, cell}, Role::Accent, 40);
        stroke->GetImage()->SetOutline(10);
        stroke->SetActive(false);
        // Kept in the same order as the choices: the presets by their index, then the photo last.
        avatar->strokes.push_back(stroke);
        // A preset is picked by its index in AvatarPresets, and -1 stands for the player's photo.
        const int picked = photo ? -1 : int(i);
        OnClick(choice, [avatar, picked] { avatar->SwapAvatar(picked); });
        s.avatarChoices.push_back(choice);
    }
    s.choosePhotoButton = kit::TextButton(card, "ChoosePhoto", {50, h - 145, w - 100, 110}, "Choose photo", Role::Accent,
                                          Role::OnAccent, [avatar] { avatar->PickMyAvatar(); });
    avatar->_panel = s.avatarPanel;
    kit::RegisterPanel(s.avatarPanel, kit::PanelKind::Panel);
    s.avatarPanel->SetActive(false);
}

// Starts with the home screen, whether or not the tournaments tab is ever opened.
class SignInAtStart : public engine::Behaviour {
public:
    void Start() override { ServerController::SignInAtStart(); }
};

// Goes through the panel host when there is one, and otherwise simply shows the node, so the
// panels also work on a screen without a host. Close mirrors it and the two must stay in step.
void Open(Node* panel) {
    if (kit::HasPanelHost()) kit::OpenPanel(panel);
    else panel->SetActive(true);
}

void Close(Node* panel) {
    if (kit::HasPanelHost()) kit::ClosePanel(panel);
    else panel->SetActive(false);
}

}  // namespace

const std::vector<std::string>& AvatarPresets() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The position in the list is the number passed to SwapAvatar, so reordering changes which
    // picture a number means.
    static const std::vector<std::string> presets = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 8; ++i) v.push_back("avatars/avatar" + std::to_string(i));
        return v;
    }();
    return presets;
}

TournamentsScreen BuildTournamentsScreen(Node* tab, Node* panels) {
    TournamentsScreen s;
    kit::KeyLabel(tab, "Title", {60, 70, 960, 110}, "Tournaments", 76, Role::Text, Align::Left, true);

    // The avatar lives on a node that is always active, so it is in place before the tab opens.
    Node* avatarHolder = kit::Group(panels, "Avatar", {0, 0, 0, 0});
    s.avatar = avatarHolder->AddBehaviour<ChangeAvatar>();
    s.avatar->allAvatarsSprite = AvatarPresets();

    Node* strip = kit::Box(tab, "Player", {40, 200, kContentW, 150}, Role::Card, 48);
    s.avatarButton = kit::Box(strip, "Avatar", {25, 15, 120, 120}, Role::CardAlt, 60);
    Node* avatarImage = kit::Group(s.avatarButton, "Picture", {6, 6, 108, 108});
    avatarImage->AddImage().SetSprite(AvatarPresets().front());
    // Registers the strip's picture with the avatar component, which holds the images it is
    // responsible for.
    s.avatar->_avatarsImage.push_back(avatarImage);
    Node* name = kit::Label(strip, "Nickname", {175, 20, 680, 66}, "", 48, Role::Text, Align::Left, true);
    name->GetText()->SetEllipsis(true);
    s.nickname = name->AddBehaviour<Nickname>();
    kit::KeyLabel(strip, "Hint", {175, 88, 680, 44}, "Nickname hint", 30, Role::Subtle, Align::Left);
    s.editNicknameButton = kit::IconButton(strip, "Edit", {870, 25, 100, 100}, "icon:pencil", Role::Accent, nullptr);

    // A tab per tournament kind, side by side.
    const auto& kinds = tournament::Kinds();
    // The width is split evenly, so four kinds would get 250 each. The check for no kinds avoids
    // dividing by zero.
    const float tabW = kinds.empty() ? kContentW : kContentW / float(kinds.size());
    Node* tabs = kit::Box(tab, "Lists", {40, 370, kContentW, 100}, Role::CardAlt, 50);
    Node* highlight = kit::Box(tabs, "Highlight", {8, 8, tabW - 16, 84}, Role::Accent, 42);
    highlight->AddAnimator();
    std::vector<Node*> captions;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        s.tabButtons.push_back(kit::Group(tabs, kinds[i].name, {float(i) * tabW, 0, tabW, 100}));
        // The colour is fixed rather than a role because it depends on which tab is open;
        // onListShown sets it again on each change of tab and on each repaint.
        captions.push_back(kit::KeyLabel(s.tabButtons[i], "Text", {0, 0, tabW, 100}, kinds[i].caption, 42,
                                         kit::Fixed(kit::Colors().text), Align::Center, true));
    }

    Node* content = kit::Column(tab, "Content", {40, 490, kContentW, 1240}, Spaced(16));
    // This card, the loading text and the loaded views share the content column. All three start
    // hidden and are handed to the controller below.
    s.connectButton = Hidden(kit::Box(content, "Connect", {0, 0, kContentW, 370}, Role::Card, 48));
    kit::KeyLabel(s.connectButton, "Title", {40, 30, 920, 60}, "Connect title", 44, Role::Text, Align::Left, true);
    Node* connectNote = kit::KeyLabel(s.connectButton, "Note", {40, 96, 920, 140}, "Connect note", 32, Role::Subtle, Align::TopLeft);
    connectNote->GetText()->SetWrap(true);
    Node* connect = kit::TextButton(s.connectButton, "Button", {40, 244, 920, 100}, "Connect", Role::Accent, Role::OnAccent, nullptr, 42);
    Node* loading = Hidden(kit::Group(content, "Loading", {0, 0, kContentW, 160}));
    kit::KeyLabel(loading, "Text", {0, 0, kContentW, 160}, "Loading", 44, Role::Subtle);
    Node* complete = Hidden(kit::Group(content, "LoadComplete", {0, 0, kContentW, 1250}));

    for (std::size_t i = 0; i < kinds.size(); ++i) {
        s.views.push_back(BuildView(complete, kinds[i]));
        // Only the first kind's view starts active; the others wait for their tab.
        if (i > 0) s.views.back()->node()->SetActive(false);
    }

    s.controller = tab->AddBehaviour<ServerController>();
    kit::Group(panels, "OnlineStart", {0, 0, 0, 0})->AddBehaviour<SignInAtStart>();
    ServerController* sc = s.controller;
    sc->_googlePlayButt = s.connectButton;
    sc->_loading = loading;
    sc->_loadComplete = complete;
    sc->_views = s.views;
    sc->rowAnim = highlight;
    // The captions and width are copied in, as they are locals of this function while the callback
    // lives on with the controller. For a tab width of 250, opening list 2 puts the highlight at
    // 508, 8 inside its tab.
    sc->onListShown = [highlight, captions, tabW](int open) {
        highlight->SetPosition({float(open) * tabW + 8, 8});
        auto pal = kit::Colors();
        for (std::size_t i = 0; i < captions.size(); ++i)
            captions[i]->GetText()->SetColor(int(i) == open ? pal.onAccent : pal.text);
    };
    // Run once by hand so the highlight and caption colours match the open list before any tab is
    // tapped.
    sc->onListShown(ServerController::listOpen);
    // Reads listOpen at the time of the repaint, so a change of palette recolours the captions for
    // the tab open then, not the one open at build time.
    kit::OnRepaint(tabs, [sc] { sc->onListShown(ServerController::listOpen); });
    for (std::size_t i = 0; i < s.tabButtons.size(); ++i)
        OnClick(s.tabButtons[i], [sc, i] { sc->ChangeList(int(i)); });
    connect->GetButton()->onClick.AddListener([sc] { sc->ConnectGooglePlay(); });

    BuildNicknamePanel(panels, s);
    BuildAvatarPanel(panels, s);
    Node* nicknamePanel = s.nicknamePanel;
    Node* field = s.nicknameField;
    Nickname* nickname = s.nickname;
    Node* note = s.nicknameNote;
    Node* problem = s.nicknameProblem;
    // An empty key brings back the plain note; any other key hides it and shows the problem with
    // that text. Both share one place, so they are always switched together.
    auto tell = [note, problem](const std::string& key) {
        note->SetActive(key.empty());
        problem->SetActive(!key.empty());
        if (!key.empty()) problem->GetBehaviour<kit::LocalizedText>()->SetKey(key);
    };
    // A name typed anew has not been refused yet.
    field->GetInputField()->onValueChanged.AddListener([tell](const std::string&) { tell(""); });
    s.editNicknameButton->GetButton()->onClick.AddListener([nicknamePanel, field, tell] {
        Nickname::GetNickname(field);
        // Clears a problem left from an earlier visit before the panel is seen again.
        tell("");
        Open(nicknamePanel);
    });
    s.nicknameSave->GetButton()->onClick.AddListener([nicknamePanel, field, nickname, tell] {
        const std::string typed = field->GetInputField()->Value();
        // A name that cannot be taken keeps the editor open, saying why.
        const std::string problem = typed.empty() ? "" : Nickname::Check(typed).problem;
        if (!problem.empty()) {
            tell(problem);
            // Returns before the name is changed or the panel closed, so a refused name leaves the
            // text in the field to be corrected.
            return;
        }
        nickname->ChangeNaickname(typed);
        Close(nicknamePanel);
    });
    s.nicknameCancel->GetButton()->onClick.AddListener([nicknamePanel] { Close(nicknamePanel); });
    // A tap outside the card lands on the panel itself and closes it without saving.
    OnClick(s.nicknamePanel, [nicknamePanel] { Close(nicknamePanel); });
    Node* avatarPanel = s.avatarPanel;
    OnClick(s.avatarButton, [avatarPanel] { Open(avatarPanel); });
    s.avatarClose->GetButton()->onClick.AddListener([avatarPanel] { Close(avatarPanel); });
    OnClick(s.avatarPanel, [avatarPanel] { Close(avatarPanel); });
    // Returned by value, which is why the listeners above copy single pointers out of s: a
    // reference to this local would dangle once the function ends.
    return s;
}
