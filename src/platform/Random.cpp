/*
 * Produces repeatable random numbers: the seed is spread over four state words, and Next() steps
 * them for Range() and Value() to shape. Current() hands out the set generator or a shared
 * fallback that is not owned by the caller.
 */
#include "platform/Random.h"

#include <chrono>

namespace engine {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

Random* g_current = nullptr;

}  // namespace

Random::Random(std::uint64_t seed) {
    // SplitMix advances `seed` on each call, so the words differ and the state cannot be all zero,
    // from which Next() would never leave, even for seed 0.
    for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    // Saved before s_[1] changes below.
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, as the full int range would overflow an int.
    const std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 10 the limit ends in 610, a multiple of 10; the few draws from there up are
    // thrown away.
    std::uint64_t x;
    do x = Next();
    while (x >= limit);
    return int(std::int64_t(minInclusive) + std::int64_t(x % span));
}

// Keeps the top 24 bits, which a float holds exactly, so rounding never reaches 1.
float Random::Value() { return float(Next() >> 40) / float(1ull << 24); }

std::uint64_t Random::TimeSeed() {
    return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
           std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

Random& Random::Current() {
    if (g_current) return *g_current;
    // The same draws every time until the app wires a seeded one: tests never see the clock.
    static Random unwired(0);
    return unwired;
}

void Random::SetCurrent(Random* r) { g_current = r; }

}  // namespace engine
