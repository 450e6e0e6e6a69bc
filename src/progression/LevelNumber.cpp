/*
 * Shows the player level; UpdateLevel does nothing until Awake has added the text.
 */
#include "progression/LevelNumber.h"

#include "platform/Node.h"
#include "play/Player.h"

void LevelNumber::Awake() {
    _text = &node()->AddText();
    UpdateLevel();
}

void LevelNumber::UpdateLevel() {
    if (_text) _text->SetText(std::to_string(PlayerStats::lvl()));
}
