// What the mission-map generator's own files share: the word reader of its data files, its
// console lines and clock, and the name check for what goes into files and map lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/mapgen.h"

// Whitespace-separated words as the data files hold them. A word longer than its field is cut
// to it (the rest of the word is dropped) and a number that does not read is 0 (non-finite
// floats too), so hostile text can neither overflow a name nor stall a reader.
class MapGenWords {
public:
    explicit MapGenWords(const char* text);
    bool next(char* out, size_t size);   // false at the end (out empty)
    bool nextInt(int* out);
    bool nextFloat(float* out);
    bool peekIs(const char* word) const;
    bool atEnd() const;

private:
    const char* p_;
};

void mapGenPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t mapGenNowMs();
// A name bound for a file or a map line: refused with a console line unless mapGenNameIsSafe.
bool mapGenAcceptName(const char* what, const char* name);
// A data file below the data folder, whole; false when it cannot be read.
bool mapGenReadFile(const char* fileName, std::string* text);

inline bool mapGenIsElevator(const MapGenPlacedPiece* p) {
    return p && p->piece && p->piece->type == kMapGenElevator;
}
inline MapGenPlacedPiece* mapGenParentOf(const MapGenPlacedPiece* p) {
    return p && p->parentPortal >= 0 ? p->neighbours[p->parentPortal] : nullptr;
}
// A placed piece's footprint in the map (x, z).
std::vector<MapGenPoint> mapGenWorldFootprint(const MapGenPlacedPiece* p);
