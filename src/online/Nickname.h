#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/StateRegistry.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

// The label that shows the player's nickname, and the editor's actions.
class Nickname : public engine::Behaviour {
public:
    // Other players read the nickname in every table, where a long one is cut to its place; the
    // game server takes names of as many characters.
    static constexpr std::size_t kMaxLength = 32;

    engine::Text* Name = nullptr;

    void Start() override;
    void OnEnable() override;

    // Stores, sends and shows a new nickname; an empty text only shows the stored one again. A
    // nickname Check refuses changes nothing.
    void ChangeNaickname(const std::string& nickname);
    // Puts the stored nickname into the editor's field.
    static void GetNickname(engine::Node* text);

    // A typed nickname as it may be stored and sent: spaces around it taken off, cut to
    // kMaxLength. Refused, with the "UI Text" entry that tells the player why: control
    // characters or broken UTF-8, nothing but spaces, or characters the game's fonts cannot draw
    // (joined emoji above all, which no font here has).
    struct Checked {
        std::string name;
        std::string problem;  // empty when the name is fine
    };
    static Checked Check(const std::string& typed);
    // A name from the server as a table shows it: without the characters Check would refuse for
    // the fonts' sake (another program may have set it), so that no row shows boxes.
    static std::string Drawable(const std::string& name);

private:
    void ShowStored();
    engine::ScopedReset wiped_;
};
