/*
 * Both methods write the same animator flag, true opening and false closing.
 */
#include "progression/OpenPack.h"

#include "platform/Widgets.h"

void OpenPack::OpensPack(engine::Animator& animator) { animator.SetBool(kFlag, true); }
void OpenPack::ClosePack(engine::Animator& animator) { animator.SetBool(kFlag, false); }
