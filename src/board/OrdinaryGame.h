#pragma once

// Earlier versions stored a themed set's game over the ordinary game's difficulty and kept the
// ordinary one aside ("ordinaryGameMode", with the board it belonged to). A themed game now keeps
// values of its own, but a store written by such a version may still hold the kept difficulty.

// At the start of a run: gives the stored board its difficulty back when a themed game was the
// last one played on it, and forgets what was kept.
void RestoreOrdinaryGameMode();
