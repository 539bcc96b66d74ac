// Case-insensitive comparison of names as the program's containers order them.
#pragma once

#include <cstddef>
#include <cstring>

namespace nocase {

inline unsigned fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Both bytes folded to lower case (ASCII letters only), then compared as unsigned bytes, so
// that '_' sorts before letters exactly as in the lists the data files were written with.
inline int compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned ca = fold(static_cast<unsigned char>(*a));
        unsigned cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}

// compare over at most n bytes.
inline int compareN(const char* a, const char* b, size_t n) {
    for (; n; --n, ++a, ++b) {
        unsigned ca = fold(static_cast<unsigned char>(*a));
        unsigned cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
    return 0;
}

inline bool equal(const char* a, const char* b) { return compare(a, b) == 0; }

inline bool startsWith(const char* text, const char* prefix) {
    return compareN(text, prefix, std::strlen(prefix)) == 0;
}

inline bool endsWith(const char* text, const char* suffix) {
    size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && compare(text + n - m, suffix) == 0;
}

// Hash and equality of names that differ only in the case of ASCII letters, for unordered
// containers keyed by names (FNV-1a over the folded bytes). Both are transparent: a table keyed
// by std::string is asked with a plain C string without making one.
inline const char* text(const char* s) { return s; }
template <class String>
inline const char* text(const String& s) {
    return s.c_str();
}
struct Hash {
    using is_transparent = void;
    template <class String>
    size_t operator()(const String& s) const {
        size_t h = 14695981039346656037ull;
        for (const char* p = text(s); *p; ++p) h = (h ^ fold(static_cast<unsigned char>(*p))) * 1099511628211ull;
        return h;
    }
};
struct Equal {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return equal(text(a), text(b));
    }
};

// Which of a few fixed words a text is (case ignored), without hashing: the words are filed by
// length and kept folded, so a look-up folds the text's bytes once against the one or two of
// its length. At most 64 words of at most 31 characters, at most 7 of one length; a
// 0-terminated list of them.
class WordIndex {
public:
    explicit WordIndex(const char* const* words) {
        for (int i = 0; words[i] && i < kMostWords; ++i) {
            const size_t length = std::strlen(words[i]);
            for (size_t k = 0; k < length; ++k) folded_[i][k] = char(fold(static_cast<unsigned char>(words[i][k])));
            unsigned char* row = rows_[length];
            while (*row) ++row;
            *row = static_cast<unsigned char>(i + 1);
        }
    }
    // The word's index in the list, or -1.
    int find(const char* text) const {
        const size_t length = strnlen(text, kLongest);
        if (length >= kLongest) return -1;
        for (const unsigned char* row = rows_[length]; *row; ++row) {
            const char* word = folded_[*row - 1];
            size_t k = 0;
            while (k < length && word[k] == char(fold(static_cast<unsigned char>(text[k])))) ++k;
            if (k == length) return *row - 1;
        }
        return -1;
    }

private:
    static constexpr size_t kLongest = 32;
    static constexpr int kMostWords = 64;
    unsigned char rows_[kLongest][8] = {};
    char folded_[kMostWords][kLongest] = {};
};

}  // namespace nocase
