#pragma once

// The daily tasks as far as the board uses them; filled in when that feature lands.
class DailyTask {
public:
    // A wrong digit was entered in the current game (stored as "True"/"False").
    static bool wasError();
    static void SetwasError(bool v);

    // Counts a won game for today's tasks.
    static void AddDailyTask();
};
