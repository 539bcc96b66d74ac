// The list of installed files, "client.chksum": each file's size and MD5 digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kChksumFileName = "client.chksum";
inline constexpr int kChksumVersion = 4;
inline constexpr int kChksumMaxEntries = 256;
inline constexpr int kChksumMaxWords = 100;   // words read from one line
inline constexpr int kChksumDigestBytes = 16;

struct ChksumEntry {
    std::string path;   // relative to the client's folder; never absolute and never with ".."
    int64_t size;
    uint8_t digest[kChksumDigestBytes];
};

struct ChksumList {
    int version;
    std::string build;
    std::vector<ChksumEntry> entries;
};

enum class ChksumRead {
    Ok,
    BadVersion,   // a "Version" other than 4, or none at all
    Malformed,    // a line the list cannot hold; the error tells which and why
};

// Reads the list's text (length bytes, a NUL among them refused). Lines split into words at
// blanks ("Version" n, "Build" name, "File" path, "Time" ..., "Full" size and four hexadecimal
// words of the digest, lowest byte first); other lines are skipped. On anything but Ok, *error
// gets the line to print (without its line feed).
ChksumRead chksumParse(const char* text, size_t length, ChksumList* list, std::string* error);
