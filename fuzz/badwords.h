// The small bad-word set the fuzz programs that filter text share.
#pragma once

#include "core/stashtable.h"
#include "font/smfutil.h"

namespace fuzz {

inline StashTable badWords() {
    static StashTable set = [] {
        StashTable t = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
        for (const char* w : {"grob", "snark", "a"}) profanityAddWord(t, w);
        return t;
    }();
    return set;
}

}  // namespace fuzz
