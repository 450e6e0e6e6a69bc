/*
 * Each switch is one integer in the key-value store, with no copy kept here, so getters and
 * setters need no order between them. PlayEffect asks the sound switch at the moment a clip is
 * due.
 */
#include "play/Settings.h"

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace play {

namespace {
// The default of 1 means a switch that was never stored reads as on.
bool Read(const char* key) { return engine::KeyValueStore::Current().GetInt(key, 1) == 1; }
void Write(const char* key, bool on) { engine::KeyValueStore::Current().SetInt(key, on ? 1 : 0); }
}  // namespace

bool Settings::Sound() { return Read("isSound"); }
void Settings::SetSound(bool on) { Write("isSound", on); }
bool Settings::HighlightDuplicate() { return Read("HighlightDuplicate"); }
void Settings::SetHighlightDuplicate(bool on) { Write("HighlightDuplicate", on); }
bool Settings::HighlightIdenticalNumbers() { return Read("HighlightIdenticalNumbers"); }
void Settings::SetHighlightIdenticalNumbers(bool on) { Write("HighlightIdenticalNumbers", on); }
bool Settings::AutoRemoveNotes() { return Read("AutoRemoveNotes"); }
void Settings::SetAutoRemoveNotes(bool on) { Write("AutoRemoveNotes", on); }

void Settings::PlayEffect(const engine::AudioClip& clip) {
    // Tested before the switch, so an unset clip is logged even with sound off.
    if (!clip) {
        engine::Log::Error("sound File not set");
        return;
    }
    if (Sound()) engine::SoundPlayer::Current().PlayOneShot(clip);
}

}  // namespace play
