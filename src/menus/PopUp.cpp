#include "menus/PopUp.h"

#include "menus/Navigation.h"
#include "platform/Node.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

void PopUp::ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) {
    if (_header && _header->GetText()) _header->GetText()->SetText(header);
    if (_body && _body->GetText()) _body->GetText()->SetText(body);
    auto& yes = _yesButton->AddButton();
    yes.onClick.RemoveAllListeners();
    if (onSuccess) {
        yes.onClick.AddListener([this, onSuccess = std::move(onSuccess)] {
            // A second tap in the same frame finds the pop-up already gone.
            if (!IsShowing()) return;
            onSuccess();
            HidePopUp();
        });
    }
    node()->SetActive(true);
}

void PopUp::HidePopUp() {
    if (!node()->ActiveSelf()) return;
    node()->SetActive(false);
    if (onHidden) onHidden();
}

bool PopUp::IsShowing() const { return node()->ActiveInHierarchy(); }

PopUp* BuildPopUp(Node* parent) {
    Node* card = nullptr;
    const float w = 900, h = 720;
    Node* panel = kit::ModalCard(parent, "PopUp", {(engine::kCanvasWidth - w) / 2, (engine::kCanvasHeight - h) / 2, w, h}, &card);
    auto* popUp = panel->AddBehaviour<PopUp>();
    popUp->_header = kit::Label(card, "Header", {50, 50, w - 100, 110}, "", 60, kit::Role::Text, Align::Center, true);
    popUp->_header->GetText()->SetWrap(true);
    popUp->_body = kit::Label(card, "Body", {60, 180, w - 120, 260}, "", 44, kit::Role::Subtle, Align::Center);
    popUp->_body->GetText()->SetWrap(true);
    popUp->_yesButton = kit::TextButton(card, "Yes", {60, h - 250, w - 120, 110}, "Yes", kit::Role::Accent, kit::Role::OnAccent, nullptr);
    popUp->_noButton = kit::TextButton(card, "No", {60, h - 125, w - 120, 100}, "No", kit::Fixed(engine::Color::Clear()), kit::Role::Accent,
                                       [popUp] { popUp->HidePopUp(); });
    Navigation::RegisterPanel(panel, PanelKind::Panel);
    panel->SetActive(false);
    return popUp;
}
