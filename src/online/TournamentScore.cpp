/*
 * Passes a score straight to and from the store; an unset key reads as 0.
 */
#include "online/TournamentScore.h"

#include "platform/KeyValueStore.h"

TournamentScore::operator int() const { return engine::KeyValueStore::Current().GetInt(key_, 0); }

TournamentScore& TournamentScore::operator=(int v) {
    engine::KeyValueStore::Current().SetInt(key_, v);
    return *this;
}
