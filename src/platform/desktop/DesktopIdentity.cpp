/*
 * Signs a player in from two random ids kept in the key-value store, making both when the stored
 * pair is unusable and prompting is allowed. SignIn checks the stored pair first, draws new values
 * through RandomHex128 if it must, and reports success and failure alike through a task posted to
 * the main thread. A half-valid pair counts as none, so a new player id comes with a new secret.
 */
#include "platform/desktop/DesktopIdentity.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

namespace {

// A stored id is only taken as one if it still looks like what we wrote.
bool LooksLikeId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string DesktopIdentity::RandomHex128() {
    std::uint8_t bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        // getrandom may return fewer bytes than asked for; the next round fills in after them.
        got += std::size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High half first, with zeros kept: 0x0a gives "0a", so 16 bytes make exactly 32 digits.
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

void DesktopIdentity::SignIn(bool mayPrompt, Done done) {
    auto& store = KeyValueStore::Current();
    PlayerIdentity id;
    id.playerId = store.GetString(kPlayerIdKey);
    id.authCode = store.GetString(kAuthCodeKey);
    id.ok = LooksLikeId(id.playerId) && LooksLikeId(id.authCode);
    if (!id.ok && mayPrompt) {
        std::string player = RandomHex128(), secret = RandomHex128();
        // Both values are drawn before either is stored, so a failed source leaves the store as it
        // was.
        if (player.empty() || secret.empty()) {
            id = {false, {}, {}, "the system's random source failed"};
        } else {
            store.SetString(kPlayerIdKey, player);
            store.SetString(kAuthCodeKey, secret);
            Log::Info("New game-services identity: " + player);
            id = {true, player, secret, {}};
        }
    } else if (!id.ok) {
        id = {false, {}, {}, "no game-services identity on this installation yet"};
    }
    MainThread::Post([done = std::move(done), id = std::move(id)]() mutable {
        if (done) done(std::move(id));
    });
}

}  // namespace engine
