#pragma once

#include "platform/Behaviour.h"
#include "progression/Sticker.h"

// On each sticker tile of an opened pack: the sticker it shows.
class StickerScript : public engine::Behaviour {
public:
    Sticker type;
};
