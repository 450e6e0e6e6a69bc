#include "online/Nickname.h"

#include "online/ServerController.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "progression/PlayerStats.h"

std::optional<std::string> Nickname::Clean(const std::string& nickname) {
    std::string out;
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < nickname.size();) {
        const unsigned char c = static_cast<unsigned char>(nickname[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > nickname.size()) return std::nullopt;
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(nickname[i + k]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = cp << 6 | (cc & 0x3F);
        }
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        // C0, DEL and C1 controls, and the line and paragraph separators.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return std::nullopt;
        if (codePoints < kMaxLength) out.append(nickname, i, len);
        ++codePoints;
        i += len;
    }
    return out;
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
    auto clean = Clean(nickname);
    if (!clean || clean->empty()) {
        engine::Log::Error("Nickname refused: control characters or broken text");
        ShowStored();
        return;
    }
    PlayerStats::nickname(*clean);
    ServerController::SetNickname();
    if (Name) Name->SetText(*clean);
}

void Nickname::GetNickname(engine::Node* text) {
    if (!text || !text->GetInputField()) return;
    text->GetInputField()->SetText(PlayerStats::ShownNickname());
}
