#pragma once
// A small seeded random source (SplitMix64) that gives the same numbers on
// every machine, so a title's movie is the same wherever it is built.
#include <cstdint>
#include <string_view>

namespace demotitles {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // In [0, n).
    int Below(int n) {
        return n > 0 ? static_cast<int>(Next() % static_cast<std::uint64_t>(n)) : 0;
    }

private:
    std::uint64_t m_state;
};

// FNV-1a of the bytes: a stable seed from a name.
inline std::uint32_t SeedOf(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace demotitles
