// Reproducible file contents for tests and benchmarks: bytes that do not pack, and text that does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vtrtest {

inline std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

inline std::string packableText(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += "power " + std::to_string(rng() % 100) + " of the zone\n";
    s.resize(n);
    return s;
}

}  // namespace vtrtest
