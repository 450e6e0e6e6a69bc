#pragma once

#include <optional>
#include <string>

// Where the game's window stood when it last closed, kept in "window.json" in the data folder
// (not in the store: resetting the progress leaves the window where the player put it).
struct SavedWindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
};

// The place in the file, or nothing when there is none or it holds anything else.
std::optional<SavedWindowPlace> ReadWindowPlace(const std::string& path);
// Writes the place through a file beside it, so a crash mid-write leaves the old one.
bool WriteWindowPlace(const std::string& path, const SavedWindowPlace& place);
