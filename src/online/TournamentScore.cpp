/*
 * Writes each assigned score through to the key-value store; Restore falls back to 0.
 */
#include "online/TournamentScore.h"

#include "platform/KeyValueStore.h"

TournamentScore& TournamentScore::operator=(int v) {
    value_ = v;
    engine::KeyValueStore::Current().SetInt(key_, v);
    return *this;
}

void TournamentScore::Restore() { value_ = engine::KeyValueStore::Current().GetInt(key_, 0); }
