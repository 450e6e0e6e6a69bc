#pragma once

#include <string>

// The player record: every read and write goes straight to the key-value store, so nothing is
// cached and a value written anywhere is seen at once everywhere.
class PlayerStats {
public:
    // The level beyond which the experience table has no threshold: the level stops rising here.
    static constexpr int kTopLevel = 999;

    // "PlayerLevel", 0 when absent; read within 0 and kTopLevel.
    static int lvl();
    static void lvl(int value);
    // "PlayerExperience": experience inside the current level, 0 when absent.
    static int experience();
    static void experience(int value);
    // "PlayerNickname", "Guest" when absent.
    static std::string nickname();
    // The nickname as the player sees it: the default one in the selected language.
    static std::string ShownNickname();
    static void nickname(const std::string& value);
};
