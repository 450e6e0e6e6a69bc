/*
 * Keeps the panels by kind and passes requests to open, close or query them to the one installed
 * host. Registered panels are held by weak lifetime and dropped at the next query once gone. The
 * host is a plain pointer that is not owned, so it must be removed before it is destroyed.
 */
#include "ui/Panels.h"

#include <memory>

#include "platform/Node.h"

using engine::Node;

namespace kit {

namespace {

struct Registered {
    std::weak_ptr<void> alive;
    Node* node;
    PanelKind kind;
};

std::vector<Registered>& Registry() {
    static std::vector<Registered> panels;
    return panels;
}

PanelHost*& Host() {
    static PanelHost* host = nullptr;
    return host;
}

}  // namespace

void RegisterPanel(Node* panel, PanelKind kind) {
    if (panel) Registry().push_back({panel->Lifetime(), panel, kind});
}

std::vector<Node*> Panels(PanelKind kind) {
    auto& all = Registry();
    std::erase_if(all, [](const Registered& r) { return r.alive.expired(); });
    // A separate list, so the caller may register panels while walking it.
    std::vector<Node*> out;
    for (const auto& r : all)
        if (r.kind == kind || (kind == PanelKind::Panel && r.kind == PanelKind::Tutorial)) out.push_back(r.node);
    return out;
}

// Compares addresses only, so null gives false.
bool IsTutorial(const Node* panel) {
    for (Node* t : Panels(PanelKind::Tutorial))
        if (t == panel) return true;
    return false;
}

void SetPanelHost(PanelHost* host) { Host() = host; }

void RemovePanelHost(const PanelHost* host) {
    // A host that goes after its successor was installed must not take the successor out.
    if (Host() == host) Host() = nullptr;
}

bool HasPanelHost() { return Host() != nullptr; }

void OpenPanel(Node* panel) {
    if (Host()) Host()->OpenPanel(panel);
}

void ClosePanel(Node* panel) {
    if (Host()) Host()->ClosePanel(panel);
}

bool IsMenuShowing() { return Host() && Host()->IsMenuShowing(); }
bool IsPanelShowing() { return Host() && Host()->IsPanelShowing(); }
bool BoardCovered() { return Host() && Host()->BoardCovered(); }

void ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) {
    if (Host()) Host()->ShowPopUp(header, body, std::move(onSuccess));
}

void ShowMenu() {
    if (Host()) Host()->ShowMenu();
}

void ResumePlay() {
    if (Host()) Host()->ResumePlay();
}

void OpenTab(int tab) {
    if (Host()) Host()->OpenTab(tab);
}

}  // namespace kit
