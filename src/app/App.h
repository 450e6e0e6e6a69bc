#pragma once

// The whole program: settings, data folder, log, store, sound, text, engine, home scene, then the
// window or the off-screen run. Returns the process exit status: 0 after a normal quit, 1 for a
// bad command line or a failed run, 2 for a missing asset, 3 when the game is already running on
// the same data folder.
int RunApp(int argc, const char* const* argv);
