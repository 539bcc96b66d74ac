// The list of installed files, "client.chksum": each file's size and MD5 digest.
#include "app/verifylist.h"

#include "core/nocase.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "file/file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The digest's 16 bytes come as four 32-bit words, so a complete "Full" line has 2 + 4 = 6 words.
constexpr int kDigestWords = 4;
constexpr int kFullWords = 2 + kDigestWords;   // "Full", the size, the four digest words
constexpr int kHexWordDigits = 8;

std::string lineError(int line, const char* why) {
    char text[160];
    std::snprintf(text, sizeof text, "Failed to parse checksum file: line %d: %s", line, why);
    return text;
}

std::string versionError(int version) {
    char text[128];
    std::snprintf(text, sizeof text, "Failed to parse checksum file: got version %d, expected version %d",
                  version, kChksumVersion);
    return text;
}

// Plain decimal digits only: no sign, no blanks, no trailing text.
bool parseSize(const char* word, int64_t* out) {
    if (!*word || std::strspn(word, "0123456789") != std::strlen(word)) return false;
    // strtoll sets errno only on failure, so an ERANGE left by an earlier call would otherwise
    // refuse a good size. Digits beyond the 64-bit range pass the test above and are caught here.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(word, &end, 10);
    if (errno == ERANGE || *end) return false;
    *out = value;
    return true;
}

// The digit test comes first because strtoul would also take blanks, a sign or "0x". Eight digits
// at most keep the value within 32 bits; shorter words count as having leading zeros, so "ff" is
// 255.
bool parseHexWord(const char* word, uint32_t* out) {
    std::size_t n = std::strlen(word);
    if (!n || n > kHexWordDigits || std::strspn(word, "0123456789abcdefABCDEF") != n) return false;
    *out = uint32_t(std::strtoul(word, nullptr, 16));
    return true;
}

// A path the check may open: inside the client's folder, and short enough to open there.
bool takePath(const char* word, std::string* out) {
    if (!*word || *word == '/' || *word == '\\' || !fileIsSafeGamePath(word)) return false;
    // The longest path accepted is kFilePathSize - 3 characters.
    if (std::strlen(word) + 2 >= std::size_t(kFilePathSize)) return false;
    *out = word;
    for (char& c : *out)
        if (c == '\\') c = '/';
    return true;
}

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

// Reads the text in one pass, a line at a time: a "File" line opens an entry and the next "Full"
// line fills it in. Parsing stops at the first error, which leaves *list partly filled, so its
// contents count only after Ok.
ChksumRead chksumParse(const char* text, size_t length, ChksumList* list, std::string* error) {
    *list = ChksumList{};
    std::string scratch;
    // A caller may pass no error string; the scratch one lets every branch below write without a
    // test.
    if (!error) error = &scratch;
    error->clear();
    if (!text) length = 0;
    if (text && std::memchr(text, '\0', length)) {
        *error = "Failed to parse checksum file: it holds a zero byte";
        return ChksumRead::Malformed;
    }

    bool versionSeen = false;
    // Runs parallel to list->entries. A size of 0 could not mark a missing "Full", since an empty
    // file has that size too.
    std::vector<bool> hasFull;
    int lineNumber = 0;
    size_t at = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
        // tokenizeLine gets a writable, terminated copy, as text is const and bounded only by
        // length.
        std::string line(text + at, end - at);
        // CR LF ends one line, not two.
        if (end < length && text[end] == '\r' && end + 1 < length && text[end + 1] == '\n') ++end;
        at = end + 1;
        // Blank and skipped lines count too, so the number in an error matches the line in the
        // file.
        ++lineNumber;

        char* words[kChksumMaxWords];
        int count = tokenizeLine(line.data(), words, kChksumMaxWords, nullptr);
        if (count == 0) {
            if (!isBlank(line)) {
                *error = lineError(lineNumber, "unclosed quote");
                return ChksumRead::Malformed;
            }
            continue;
        }
        const char* kind = words[0];
        if (nocase::equal(kind, "Version")) {
            // A bare "Version" reads as 0 and is refused below like any other wrong number.
            list->version = count > 1 ? strToIntSimple(words[1]) : 0;
            versionSeen = true;
            if (list->version != kChksumVersion) {
                *error = versionError(list->version);
                return ChksumRead::BadVersion;
            }
        } else if (nocase::equal(kind, "Build")) {
            list->build = count > 1 ? words[1] : "";
        } else if (nocase::equal(kind, "File")) {
            // Tested before adding: the 256th file is taken, the 257th refused.
            if (list->entries.size() >= std::size_t(kChksumMaxEntries)) {
                *error = lineError(lineNumber, "more than 256 files");
                return ChksumRead::Malformed;
            }
            ChksumEntry entry{};
            if (count != 2 || !takePath(words[1], &entry.path)) {
                *error = lineError(lineNumber, "a file path must be one path inside the client's folder");
                return ChksumRead::Malformed;
            }
            list->entries.push_back(std::move(entry));
            // Must go with the push above, or the flags no longer match their entries.
            hasFull.push_back(false);
        } else if (nocase::equal(kind, "Full")) {
            if (list->entries.empty()) {
                *error = lineError(lineNumber, "\"Full\" before any \"File\"");
                return ChksumRead::Malformed;
            }
            if (hasFull.back()) {
                *error = lineError(lineNumber, "a second \"Full\" for one file");
                return ChksumRead::Malformed;
            }
            ChksumEntry& entry = list->entries.back();
            if (count != kFullWords || !parseSize(words[1], &entry.size)) {
                *error = lineError(lineNumber, "\"Full\" needs a size and four hexadecimal digest words");
                return ChksumRead::Malformed;
            }
            // Word w fills digest bytes 4w to 4w + 3: "0a1b2c3d" as the first word gives 3d, 2c,
            // 1b, 0a.
            for (int w = 0; w < kDigestWords; ++w) {
                uint32_t value = 0;
                if (!parseHexWord(words[2 + w], &value)) {
                    *error = lineError(lineNumber, "\"Full\" needs a size and four hexadecimal digest words");
                    return ChksumRead::Malformed;
                }
                // Each word holds four digest bytes, its lowest byte first.
                for (int b = 0; b < 4; ++b) entry.digest[w * 4 + b] = uint8_t(value >> (8 * b));
            }
            // Set only once the size and all four words have parsed.
            hasFull.back() = true;
        }
        // "Time" lines, and lines of any other kind, carry nothing the check uses.
    }

    // Null or empty text ends here as BadVersion, not as an empty list that passes.
    if (!versionSeen) {
        *error = versionError(0);
        return ChksumRead::BadVersion;
    }
    // This waits for the end of the text because other lines may stand between a "File" and its
    // "Full".
    for (std::size_t i = 0; i < hasFull.size(); ++i) {
        if (!hasFull[i]) {
            *error = "Failed to parse checksum file: no \"Full\" line for \"" + list->entries[i].path + "\"";
            return ChksumRead::Malformed;
        }
    }
    return ChksumRead::Ok;
}
