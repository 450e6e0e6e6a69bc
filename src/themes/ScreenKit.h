#pragma once

#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/Types.h"

// Small builders shared by the menu and progress screens, so every panel has the same look:
// rounded cards on the theme's background, the theme's accent for what can be pressed.
namespace kit {

struct Palette {
    engine::Color page;        // screen background
    engine::Color card;        // cards and panels
    engine::Color cardAlt;     // second-level surfaces: tracks, rows, chips
    engine::Color text;        // primary text
    engine::Color subtle;      // secondary text
    engine::Color accent;      // buttons, bars, the selected tab
    engine::Color onAccent;    // text on the accent
    engine::Color scrim;       // dims what lies behind a modal panel
};

// The current theme's colours.
Palette Colors();

// Graphics built by this kit in a colour of the palette follow the theme: each time the theme
// manager updates the theme, Repaint gives each the same role's colour of the new theme
// (keeping its alpha).
void Repaint();
// Takes a graphic out of that: its owner sets its colour itself.
void Untrack(engine::Node* n);
// Runs after every repaint while owner lives: for pieces that colour themselves by state.
void OnRepaint(engine::Node* owner, std::function<void()> f);
// Counts the repaints, so pieces that colour themselves know when to redo it.
int Generation();

// Text of the "UI Text" table in the selected language.
std::string T(const std::string& key);

// A text that follows the selected language: re-reads its entry when the language changes.
class LocalizedText : public engine::Behaviour {
public:
    explicit LocalizedText(std::string key, std::function<std::string(const std::string&)> format = {})
        : key_(std::move(key)), format_(std::move(format)) {}
    ~LocalizedText() override;
    void Awake() override;
    void OnEnable() override { Refresh(); }
    void Refresh();
    const std::string& Key() const { return key_; }

private:
    int listener_ = 0;
    std::string key_;
    std::function<std::string(const std::string&)> format_;
};

engine::Node* Box(engine::Node* parent, const std::string& name, engine::Rect r, engine::Color c, float radius = 0);
engine::Node* Label(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& text,
                    float size, engine::Color c, engine::Align align = engine::Align::Center, bool bold = false);
// A label whose text is the "UI Text" entry of key, kept in the selected language.
engine::Node* KeyLabel(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& key,
                       float size, engine::Color c, engine::Align align = engine::Align::Center, bool bold = false);
engine::Node* Icon(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& sprite,
                   engine::Color c);
// A rounded button with a caption from the "UI Text" table.
engine::Node* TextButton(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& key,
                         engine::Color fill, engine::Color textColor, std::function<void()> onClick,
                         float fontSize = 46);
engine::Node* IconButton(engine::Node* parent, const std::string& name, engine::Rect r, const std::string& sprite,
                         engine::Color c, std::function<void()> onClick);
// An on/off switch: the node carries the toggle, its track and knob follow the value.
engine::Node* Switch(engine::Node* parent, const std::string& name, engine::Rect r);
// Runs f each time the node is shown.
void OnShow(engine::Node* n, std::function<void()> f);
// Plays the opening pop of a panel that just appeared.
void Pop(engine::Node* panel);

// A full-canvas panel: a scrim that swallows taps and a card in the middle.
engine::Node* ModalCard(engine::Node* parent, const std::string& name, engine::Rect card, engine::Node** cardOut);
// A full-screen page with a title bar and a back button.
engine::Node* Page(engine::Node* parent, const std::string& name, const std::string& titleKey,
                   std::function<void()> onBack, engine::Node** bodyOut);

}  // namespace kit
