#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}
class ChangeAvatar;
class Nickname;
class ServerController;
class TournamentView;

// The tournaments tab: the player's avatar and nickname, a tab and a table per tournament kind,
// the connect button; and the nickname editor and avatar picker panels that open from it.
struct TournamentsScreen {
    ServerController* controller = nullptr;
    // In the order of tournament::Kinds().
    std::vector<TournamentView*> views;
    Nickname* nickname = nullptr;
    ChangeAvatar* avatar = nullptr;
    std::vector<engine::Node*> tabButtons;
    engine::Node* connectButton = nullptr;
    engine::Node* avatarButton = nullptr;
    engine::Node* editNicknameButton = nullptr;
    engine::Node* nicknamePanel = nullptr;
    engine::Node* nicknameField = nullptr;
    // Why the name typed was refused, in place of the note while it applies.
    engine::Node* nicknameNote = nullptr;
    engine::Node* nicknameProblem = nullptr;
    engine::Node* nicknameSave = nullptr;
    engine::Node* nicknameCancel = nullptr;
    engine::Node* avatarPanel = nullptr;
    // The presets, then the photo slot.
    std::vector<engine::Node*> avatarChoices;
    engine::Node* choosePhotoButton = nullptr;
    engine::Node* avatarClose = nullptr;
};

// Builds the tab's content into `tab` and the two panels under `panels` (drawn over the menu).
TournamentsScreen BuildTournamentsScreen(engine::Node* tab, engine::Node* panels);

// The preset avatar pictures.
const std::vector<std::string>& AvatarPresets();
