#include "progression/ProgressLevel.h"

#include "platform/Node.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "ui/ScreenKit.h"

using engine::Node;

void ProgressLevel::Awake() {
    _selectedColor = engine::Color::Bytes(238, 252, 255);
    _unselectedColor = engine::Color::Bytes(247, 247, 247);
}

void ProgressLevel::UpdateView() {
    int L = PlayerStats::lvl();
    if (static_cast<int>(_panelslvl.size()) < L || L < 0) return;
    if (_content) _content->SetPosition({0, (100.0f - L) * kPanelHeight});

    // The content moves up by one panel per level, so panel i sits one panel lower per level in
    // the content: the player's panel lands at selectedTop whatever the level.
    float base = selectedTop - 100.0f * kPanelHeight;
    for (int i = 0; i < static_cast<int>(_panelslvl.size()); ++i) {
        Node* panel = _panelslvl[i];
        if (!panel) continue;
        Node* text = panel->Child(0);
        if (text) text->SetActive(false);
        float y = base + i * kPanelHeight + (i > L ? kSelectedHeight - kPanelHeight : 0);
        panel->SetPosition({panel->Position().x, y});
        auto& image = panel->AddImage();
        if (i == L) {
            image.SetColor(_selectedColor);
            panel->SetSize({panel->Size().x, kSelectedHeight});
            if (text) {
                text->SetActive(true);
                if (auto* t = text->GetText())
                    t->SetText(std::to_string(PlayerStats::experience()) + "/" +
                               std::to_string(ExpManager::ThresholdOf(L)) + " " + kit::T("XP"));
            }
        } else {
            image.SetColor(i < L ? engine::Color::White() : _unselectedColor);
            panel->SetSize({panel->Size().x, kPanelHeight});
        }
        // The panel's texts stay in its middle whatever its height.
        for (auto& child : panel->Children())
            child->SetPosition({child->Position().x, (panel->Size().y - child->Size().y) / 2});
    }
}

void ProgressLevel::PanelControl(bool isOpen) {
    if (!_view) return;
    _view->AddAnimator().SetBool("LoseGame", isOpen);
    _view->SetActive(isOpen);
}
