/*
 * Builds the Restart button, whose tap asks for confirmation through the main menu's pop-up and
 * restarts the game only once that is given.
 */
#include "menus/RestartButton.h"

#include "menus/MainMenu.h"
#include "play/Session.h"
#include "platform/Node.h"
#include "ui/ScreenKit.h"

using engine::Anchors;
using engine::Node;

Node* BuildRestartButton(Node* parent, float side) {
    Node* button = kit::Box(parent, "Restart", {0, 0, side, side}, kit::Role::Card, 56);
    button->AddButton().onClick.AddListener([] {
        MainMenu* menu = MainMenu::intance;
        // Without a main menu there is nobody to ask, so the tap does nothing.
        if (!menu) return;
        // Penalties already taken in a tournament stay taken; the body says so there.
        bool tournament = play::Session::Current().Kind().tournament != 0;
        // The answer comes later than the tap, so the action looks the menu up again instead of
        // keeping the pointer from above, which might be gone by then.
        menu->ShowPopUp(kit::T("Restart this game?"),
                        kit::T(tournament ? "Restart tournament body" : "Restart body"), [] {
                            if (MainMenu::intance) MainMenu::intance->RestartGame();
                        });
    });
    kit::Anchor(kit::Icon(button, "Icon", {}, "icon:restart", kit::Role::Accent), Anchors::TopCentered(30, {92, 92}));
    Node* caption = kit::Anchor(kit::KeyLabel(button, "Text", {}, "Restart", 34, kit::Role::Text, engine::Align::Center, true),
                                Anchors::Top(56, 128));
    caption->GetText()->SetWrap(true);
    return button;
}
