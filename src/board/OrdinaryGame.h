#pragma once

// A themed set's game is never stored for resuming, yet loading it sets the stored difficulty.
// So that the next start resumes the stored board at its own difficulty, the difficulty of the
// ordinary game is kept aside while themed games stand in front of it.

// Before a themed board loads: keeps the difficulty of the stored board, unless it is already
// kept for that same board.
void KeepOrdinaryGameMode();
// At the start of a run: gives the stored board its difficulty back when a themed game was the
// last one played on it, and forgets what was kept.
void RestoreOrdinaryGameMode();
