#include "board/OrdinaryGame.h"

#include <string>

#include "board/GameManager.h"
#include "platform/KeyValueStore.h"

namespace {
constexpr const char* kModeKey = "ordinaryGameMode";
// The stored board at the time, to know it is still the one the difficulty belongs to.
constexpr const char* kBoardKey = "ordinaryGameBoard";
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }
}  // namespace

void RestoreOrdinaryGameMode() {
    if (!Store().HasKey(kBoardKey)) return;
    if (Store().HasKey(kModeKey) && Store().GetString(kBoardKey) == Store().GetString("savedGame", ""))
        GameManager::SetGameMode(Store().GetInt(kModeKey, 0));
    Store().DeleteKey(kModeKey);
    Store().DeleteKey(kBoardKey);
}
