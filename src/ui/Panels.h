#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// The panels that open over the menu or the board, and the one who keeps them in order: at most
// one panel at a time, and play paused under any of them. Every screen opens and closes its
// panels here, so no screen needs the main menu itself.
namespace kit {

// What kind of cover a panel is, for the rule that at most one shows at a time.
enum class PanelKind {
    Panel,     // opening one closes every other
    Tutorial,  // a panel that keeps play paused while it shows, whatever else closes
    Notice,    // waits inside the menu to be seen; only opening another panel closes it
};

// Every panel joins when it is built, for as long as its node lives.
void RegisterPanel(engine::Node* panel, PanelKind kind);
// The live panels of a kind (tutorials count as panels too), in the order they joined.
std::vector<engine::Node*> Panels(PanelKind kind);
bool IsTutorial(const engine::Node* panel);

// The main menu is the host: it installs itself when it is created and leaves when it goes.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    virtual void OpenPanel(engine::Node* panel) = 0;
    // Hides the panel; play resumes when nothing covers the board any more.
    virtual void ClosePanel(engine::Node* panel) = 0;
    virtual bool IsMenuShowing() const = 0;
    virtual bool IsPanelShowing() const = 0;
    // Whether anything lies over the board: the menu, a pause panel, any panel, the completion
    // window or a tutorial.
    virtual bool BoardCovered() const = 0;
    // The confirmation pop-up; onSuccess runs when the player agrees.
    virtual void ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) = 0;
    // The home menu in front of the board, as the menu button brings it; and one of its tabs.
    virtual void ShowMenu() = 0;
    virtual void OpenTab(int tab) = 0;
    // The menu and the panels over the board gone, and play running again.
    virtual void ResumePlay() = 0;
};
void SetPanelHost(PanelHost* host);
// Leaves nothing installed when `host` is the one installed.
void RemovePanelHost(const PanelHost* host);
// Whether a host is installed. Without one (a screen built on its own in a test) the calls below
// do nothing and the queries answer false.
bool HasPanelHost();
void OpenPanel(engine::Node* panel);
void ClosePanel(engine::Node* panel);
bool IsMenuShowing();
bool IsPanelShowing();
bool BoardCovered();
void ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess);
void ShowMenu();
void OpenTab(int tab);
void ResumePlay();

}  // namespace kit
