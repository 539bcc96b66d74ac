// Case-insensitive comparison of names as the program's containers order them.
#pragma once

namespace nocase {

// Both bytes folded to lower case (ASCII letters only), then compared as unsigned bytes, so
// that '_' sorts before letters exactly as in the lists the data files were written with.
inline int compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned ca = static_cast<unsigned char>(*a);
        unsigned cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}

}  // namespace nocase
