/*
 * Builds a page under the settings panel that lists keys beside their actions, one row per entry
 * of a fixed table. The builder attaches the component to the page and leaves it hidden; Awake
 * publishes it through the static instance, by which the settings' Keyboard row reaches Show, and
 * the back button calls Close.
 */
#include "menus/KeysHelp.h"

#include "platform/Node.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Anchors;
using engine::Node;

namespace {

// The keys, then what they do; both are entries of the text table.
struct KeyRow {
    const char* keys;
    const char* does;
};
const KeyRow kRows[] = {
    {"Keys arrows", "Keys arrows do"},         {"Keys digits", "Keys digits do"},
    {"Keys note digits", "Keys note digits do"}, {"Keys N", "Keys N do"},
    {"Keys C", "Keys C do"},                   {"Keys erase", "Keys erase do"},
    {"Keys H", "Keys H do"},                   {"Keys undo", "Keys undo do"},
    {"Keys redo", "Keys redo do"},             {"Keys tab", "Keys tab do"},
    {"Keys return", "Keys return do"},         {"Keys escape", "Keys escape do"},
    {"Keys quit", "Keys quit do"},
};
constexpr float kRowHeight = 120, kKeysWidth = 390, kFont = 32;

}  // namespace

KeysHelp::~KeysHelp() {
    // Cleared only while it still points here, so destroying an old page leaves a newer one's
    // registration intact.
    if (instance == this) instance = nullptr;
}

void KeysHelp::Awake() { instance = this; }

void KeysHelp::Show() {
    node()->SetActive(true);
    // Moved behind its siblings in order, so that it is drawn over the rest of the settings page.
    node()->SetAsLastSibling();
}

void KeysHelp::Close() { node()->SetActive(false); }

KeysHelp* BuildKeysHelp(Node* settingsPanel) {
    Node* body = nullptr;
    Node* back = nullptr;
    // No back handler is passed because the component it must call is added to the page this
    // returns; the listener follows below.
    Node* page = kit::Page(settingsPanel, "KeysHelp", "Keyboard", nullptr, &body, &back);
    page->SetAnchors(Anchors::Fill());
    auto* help = page->AddBehaviour<KeysHelp>();
    back->GetButton()->onClick.AddListener([help] { help->Close(); });
    const kit::Flow flow{.spacing = 6, .padding = {44, 0, 44, 0}, .across = engine::Place::Stretch};
    Node* rows = kit::Anchor(kit::Column(body, "Rows", {}, flow), Anchors::Fill());
    for (const KeyRow& r : kRows) {
        Node* row = kit::Group(rows, r.keys, {0, 0, 0, kRowHeight});
        Node* keys = kit::Anchor(kit::KeyLabel(row, "Keys", {}, r.keys, kFont, kit::Role::Accent, Align::Left, true),
                                 {0, 0, 0, 1, {0, 0, kKeysWidth, 0}});
        // The description starts at 390 + 24 = 414, leaving a gap after the keys' column, and
        // takes the remaining width.
        Node* does = kit::Anchor(kit::KeyLabel(row, "Does", {}, r.does, kFont, kit::Role::Text, Align::Left),
                                 Anchors::Fill({kKeysWidth + 24, 0, 0, 0}));
        keys->GetText()->SetWrap(true);
        does->GetText()->SetWrap(true);
    }
    page->SetActive(false);
    return help;
}
