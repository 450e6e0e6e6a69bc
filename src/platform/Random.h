#pragma once

#include <cstdint>

namespace engine {

// Seeded uniform integers. The same seed gives the same sequence on every platform and
// standard library (the standard distributions do not promise that).
class Random {
public:
    explicit Random(std::uint64_t seed);

    // A value in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A value in [0, 1).
    float Value();
    std::uint64_t Next();

    // The generator game code uses: seeded with 0 until the app (seeding from the clock) or a test sets another.
    static Random& Current();
    static void SetCurrent(Random* r);
    static std::uint64_t TimeSeed();

private:
    std::uint64_t s_[4];
};

}  // namespace engine
