// Seeds the runtime generator (the one the client's rand() stands for) so that its next draws
// are the ones a test needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "system/rand.h"

namespace chartest {

// Seeds so that the next two values pass pred(first, second); answers the first, or -1.
template <class Pred>
int seedRuntimeDraws(Pred pred) {
    for (uint32_t seed = 0; seed < 1u << 22; ++seed) {
        crtSrand(seed);
        const int first = crtRand();
        if (pred(first, crtRand())) {
            crtSrand(seed);
            return first;
        }
    }
    ADD_FAILURE() << "no seed draws such values";
    return -1;
}

// Seeds so that the next value is v.
inline void seedRuntimeNext(int v) {
    seedRuntimeDraws([v](int first, int) { return first == v; });
}

}  // namespace chartest
