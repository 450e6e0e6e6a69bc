#pragma once

#include <string>
#include <vector>

#include "platform/Record.h"

// One sticker of a pack, a data asset: its name, its picture and locked look, and its chance of
// being accepted by a draw.
struct Sticker {
    std::string name;
    std::string sprite;
    std::string lockSprite;
    float chanse = 0;
};
ENGINE_RECORD(Sticker, name, sprite, lockSprite, chanse)

// The stickers of pack p (from 1), "Stickers/Collections/Pack {p}" in resource order. A file that
// does not read keeps its place as a sticker that is never drawn, so positions stay put.
std::vector<Sticker> LoadStickers(int p);
