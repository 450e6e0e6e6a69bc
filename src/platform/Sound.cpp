/*
 * Holds the process-wide sound player, falling back to a silent recorder while none is set.
 */
#include "platform/Sound.h"

namespace engine {

namespace {
SilentSoundPlayer g_silent;
SoundPlayer* g_player = nullptr;
}  // namespace

SoundPlayer& SoundPlayer::Current() { return g_player ? *g_player : g_silent; }
void SoundPlayer::SetCurrent(SoundPlayer* p) { g_player = p; }

}  // namespace engine
