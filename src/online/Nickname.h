#pragma once

#include <optional>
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
    // Other players read the nickname in every table: it is kept to one short line of text.
    static constexpr std::size_t kMaxLength = 20;

    engine::Text* Name = nullptr;

    void Start() override;
    void OnEnable() override;

    // Stores, sends and shows a new nickname; an empty text only shows the stored one again. A
    // nickname with control characters or broken UTF-8 is refused; a long one is cut to kMaxLength.
    void ChangeNaickname(const std::string& nickname);
    // Puts the stored nickname into the editor's field.
    static void GetNickname(engine::Node* text);

    // The nickname as it may be stored and sent, or nothing when it must be refused.
    static std::optional<std::string> Clean(const std::string& nickname);

private:
    void ShowStored();
    engine::ScopedReset wiped_;
};
