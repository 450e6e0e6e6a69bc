#pragma once

#include "platform/Sound.h"

// The player's switches, read from the store at every call: a change written anywhere is seen
// everywhere at once. Stored as 1/0 and on only for exactly 1.
namespace play {

struct Settings {
    static bool Sound();
    static void SetSound(bool on);
    // Conflicting digits are coloured.
    static bool HighlightDuplicate();
    static void SetHighlightDuplicate(bool on);
    // Cells holding the selected digit are highlighted.
    static bool HighlightIdenticalNumbers();
    static void SetHighlightIdenticalNumbers(bool on);
    // Placing a digit clears that note from the peers.
    static bool AutoRemoveNotes();
    static void SetAutoRemoveNotes(bool on);

    // Plays a sound effect once, over any still playing, when sound is on.
    static void PlayEffect(const engine::AudioClip& clip);
};

}  // namespace play
