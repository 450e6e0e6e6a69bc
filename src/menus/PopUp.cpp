/*
 * Shows a question on a modal card and runs the caller's action when it is confirmed. BuildPopUp
 * makes the card once and leaves it hidden; ShowPopUp then fills in the texts, replaces the
 * confirming action and activates the node. Confirming runs the action first and HidePopUp after
 * it, while refusing goes straight to HidePopUp.
 */
#include "menus/PopUp.h"

#include "platform/Node.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Align;
using engine::Node;

void PopUp::ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) {
    if (_header && _header->GetText()) _header->GetText()->SetText(header);
    if (_body && _body->GetText()) _body->GetText()->SetText(body);
    auto& yes = _yesButton->AddButton();
    // The same button serves one question after another, so the earlier action has to go first;
    // otherwise confirming would run both.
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
    // Hiding a pop-up that is already inactive does nothing, so onHidden runs once for each time
    // it was up.
    if (!node()->ActiveSelf()) return;
    node()->SetActive(false);
    // The node is inactive by now, so IsShowing gives false inside the callback.
    if (onHidden) onHidden();
}

bool PopUp::IsShowing() const { return node()->ActiveInHierarchy(); }

PopUp* BuildPopUp(Node* parent) {
    using engine::Anchors;
    Node* card = nullptr;
    Node* panel = kit::ModalCard(parent, "PopUp", {}, &card);
    panel->SetAnchors(Anchors::Fill());
    card->SetAnchors(Anchors::Centered({900, 720}));
    auto* popUp = panel->AddBehaviour<PopUp>();
    // The texts hang from the card's top, the answers stand on its bottom edge.
    popUp->_header = kit::Label(card, "Header", {}, "", 60, kit::Role::Text, Align::Center, true);
    popUp->_header->SetAnchors(Anchors::TopCentered(50, {800, 110}));
    popUp->_header->GetText()->SetWrap(true);
    popUp->_body = kit::Label(card, "Body", {}, "", 44, kit::Role::Subtle, Align::Center);
    popUp->_body->SetAnchors(Anchors::TopCentered(180, {780, 260}));
    popUp->_body->GetText()->SetWrap(true);
    constexpr engine::Vec2 kYes{780, 110}, kNo{780, 100};
    popUp->_yesButton =
        kit::TextButton(card, "Yes", {0, 0, kYes.x, kYes.y}, "Yes", kit::Role::Accent, kit::Role::OnAccent, nullptr);
    popUp->_yesButton->SetAnchors(Anchors::BottomCentered(140, kYes));
    popUp->_noButton = kit::TextButton(card, "No", {0, 0, kNo.x, kNo.y}, "No", kit::Fixed(engine::Color::Clear()),
                                       kit::Role::Accent, [popUp] { popUp->HidePopUp(); });
    popUp->_noButton->SetAnchors(Anchors::BottomCentered(25, kNo));
    kit::MainButton(popUp->_yesButton);
    kit::BackButtons(panel, {popUp->_noButton});
    kit::RegisterPanel(panel, kit::PanelKind::Panel);
    panel->SetActive(false);
    return popUp;
}
