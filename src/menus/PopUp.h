#pragma once

#include <functional>
#include <string>

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The confirmation pop-up: a header, a body, a confirming and a refusing button.
class PopUp : public engine::Behaviour {
public:
    engine::Node* _header = nullptr;
    engine::Node* _body = nullptr;
    engine::Node* _yesButton = nullptr;
    engine::Node* _noButton = nullptr;
    // Runs after the pop-up went away by either button, so the screen under it can carry on.
    std::function<void()> onHidden;

    void ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess);
    void HidePopUp();
    bool IsShowing() const;
};

PopUp* BuildPopUp(engine::Node* parent);
