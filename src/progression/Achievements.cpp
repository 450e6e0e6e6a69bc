#include "progression/Achievements.h"

void Achievements::UpdateAchieve(int, int, bool) {}
