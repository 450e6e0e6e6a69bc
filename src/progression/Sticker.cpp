/*
 * Reads a pack's folder and decodes each listed file into one sticker, keeping the order of the
 * listing; a file that fails is logged and replaced by a substitute record.
 */
#include "progression/Sticker.h"

#include "platform/Log.h"
#include "platform/Resources.h"

std::vector<Sticker> LoadStickers(int p) {
    std::string folder = "Stickers/Collections/Pack " + std::to_string(p);
    std::vector<Sticker> stickers;
    for (const std::string& file : engine::Resources::ListFolder(folder)) {
        std::string path = folder + "/" + file;
        std::string why = "missing";
        std::optional<Sticker> s;
        // Without any text why stays "missing"; a failed decode can put its own reason there.
        if (auto text = engine::Resources::ReadText(path)) s = engine::DecodeRecord<Sticker>(*text, &why);
        if (!s) {
            engine::Log::Error("Sticker data " + path + " is unreadable (" + why + "); it is never drawn");
            // The substitute keeps chanse at 0 and takes the file name up to its last dot, so
            // "Cat.json" is named "Cat".
            s = Sticker{};
            s->name = file.substr(0, file.rfind('.'));
        }
        stickers.push_back(std::move(*s));
    }
    if (stickers.empty()) engine::Log::Error("No sticker data in " + folder);
    return stickers;
}
