#pragma once

// The first-run flags, stored as "True"/"False" strings and true when absent: a new player first
// gets the tutorial ("isEnterFirst"), then a first game played with a reduced interface until it
// is won ("isFirstGame").
class FirstRun {
public:
    static bool isFirstGame();
    static void SetisFirstGame(bool v);
    static bool isEnterFirst();
    static void SetisEnterFirst(bool v);
};
