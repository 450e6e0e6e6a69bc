/*
 * Keeps nicknames to what a label can show, in both directions. A name typed by the player passes
 * through Check and is refused whole when it has a bad character, while a name received from
 * elsewhere passes through Drawable, which removes such characters and keeps the rest. An accepted
 * name is stored, sent to the server and shown, in that order.
 */
#include "online/Nickname.h"

#include <algorithm>

#include "online/ServerController.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Utf8.h"
#include "play/Player.h"

namespace {

// Takes in the zero-width U+200B and U+FEFF too, so a name made of invisible characters alone
// counts as blank.
bool Space(char32_t c) {
    return c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

// Tabs and line breaks fall here and not under Space, so Check refuses them even at the ends of a
// name, where a space would be trimmed.
bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

// What joins or dresses emoji: the joiner, the emoji and text selectors, skin tones, flags'
// letters, keycaps and tags. Their pictures come from fonts the game does not have.
bool EmojiPart(char32_t c) {
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F1E6 && c <= 0x1F1FF) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool Undrawable(char32_t c) { return EmojiPart(c) || !engine::FontCoverage::Current().Draws(c); }

}  // namespace

std::string Nickname::Drawable(const std::string& name) {
    auto cps = engine::DecodeUtf8(name);
    if (!cps || std::none_of(cps->begin(), cps->end(), Undrawable)) return name;
    std::u32string kept;
    for (char32_t c : *cps) {
        if (Undrawable(c)) continue;
        // Removing a character can leave two spaces side by side: if X cannot be drawn, "Ann X
        // Bob" becomes "Ann Bob". Spaces before the first kept character go as well.
        if (Space(c) && (kept.empty() || Space(kept.back()))) continue;
        kept.push_back(c);
    }
    while (!kept.empty() && Space(kept.back())) kept.pop_back();
    return kept.empty() ? "?" : engine::EncodeUtf8(kept);
}

Nickname::Checked Nickname::Check(const std::string& typed) {
    auto cps = engine::DecodeUtf8(typed);
    if (!cps || std::any_of(cps->begin(), cps->end(), Control)) return {"", "Nickname unusable"};
    std::u32string name = *cps;
    auto trim = [&] {
        while (!name.empty() && Space(name.back())) name.pop_back();
        std::size_t lead = 0;
        while (lead < name.size() && Space(name[lead])) ++lead;
        name.erase(0, lead);
    };
    trim();
    if (name.empty()) return {"", "Nickname blank"};
    // Looks at the whole name before the cut, so a bad character past the limit refuses it too.
    if (std::any_of(name.begin(), name.end(), Undrawable)) return {"", "Nickname cannot be shown"};
    // Counts code points, not bytes, so an accented or Cyrillic letter takes one place and the cut
    // cannot split a UTF-8 sequence.
    if (name.size() > kMaxLength) name.resize(kMaxLength);
    // The cut can leave a space at the end: 31 letters, a space and more letters are cut to 32
    // characters, then trimmed to 31.
    trim();
    return {engine::EncodeUtf8(name), ""};
}

void Nickname::Start() {
    if (!Name && node()) Name = node()->GetText();
    ShowStored();
    wiped_ = engine::ScopedReset("Nickname label", [this] { ShowStored(); });
}

void Nickname::OnEnable() {
    if (Name) ShowStored();
}

void Nickname::ShowStored() {
    if (Name) Name->SetText(PlayerStats::ShownNickname());
}

void Nickname::ChangeNaickname(const std::string& nickname) {
    if (nickname.empty()) {
        ShowStored();
        return;
    }
    const Checked checked = Check(nickname);
    if (!checked.problem.empty()) {
        engine::Log::Error("Nickname refused: " + checked.problem);
        ShowStored();
        return;
    }
    // Must come before SetNickname, which takes no name and sends the stored one.
    PlayerStats::nickname(checked.name);
    ServerController::SetNickname();
    if (Name) Name->SetText(checked.name);
}

void Nickname::GetNickname(engine::Node* text) {
    if (!text || !text->GetInputField()) return;
    text->GetInputField()->SetText(PlayerStats::ShownNickname());
}
