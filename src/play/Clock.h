#pragma once

#include <string>

#include "platform/Sequence.h"

namespace play {

// The text of a time in seconds, as every screen shows a clock: "00 : 00", "01 : 15",
// "01 : 02 : 05".
std::string TimeText(float seconds);

// The game clock: a second of the session for every second of real time while play runs. The
// main menu starts it and owns it.
engine::Sequence Clock();

}  // namespace play
