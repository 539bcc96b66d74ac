// Fuzzes the mission-map generator's data file readers: the input is a def file, a rules file
// and a pieces file separated by zero bytes. Any bytes give sets and rules whose names are safe
// for map lines, no piece with more than 8 portals or a non-finite point, rules no deeper than
// the cap, and a pieces file that reads back to the same text (when the sets and pieces it
// names are told apart by their names).
#include "fuzzutil.h"
#include "core/nocase.h"
#include "devtools/mapgen.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TwoParts first = fuzz::splitAtZero(data, size);
    const fuzz::TwoParts second =
        fuzz::splitAtZero(reinterpret_cast<const uint8_t*>(first.rest.data()), first.rest.size());
    const std::string part[3] = {first.first, second.first, second.rest};
    mapGenResetForTests();
    mapGenEnvironment().print = &fuzz::quiet;
    mapGenParseDefs(part[0].c_str());
    mapGenParseRules(part[1].c_str());
    mapGenParsePieces(part[2].c_str());
    const MapGenState& s = mapGenState();
    for (const MapGenSet* set : s.sets) {
        fuzz::check(mapGenNameIsSafe(set->name));
        for (const MapGenPiece* p : set->pieces) {
            fuzz::check(mapGenNameIsSafe(p->path));
            fuzz::check(p->portals >= 0 && p->portals <= kMapGenPortalsMax);
            for (const MapGenPoint& pt : p->footprint) fuzz::check(std::isfinite(pt.x) && std::isfinite(pt.z));
        }
    }
    for (const MapGenRule* r : s.rules) {
        fuzz::check(mapGenNameIsSafe(r->name));
        fuzz::check(r->maxDepth <= kMapGenMaxDepthCap);
        fuzz::check(!r->scenefile[0] || mapGenNameIsSafe(r->scenefile));
    }
    for (const std::string& e : s.excluded) fuzz::check(mapGenNameIsSafe(e.c_str()));
    // The cache finds a piece by its set and name (any case): with those unique it reads back
    // to the text it was written as.
    bool unique = true;
    for (size_t a = 0; a < s.sets.size(); ++a) {
        unique = unique && std::strcmp(s.sets[a]->name, "exclude") != 0;   // its lines would be exclude lines
        for (size_t b = a + 1; b < s.sets.size(); ++b) unique = unique && !nocase::equal(s.sets[a]->name, s.sets[b]->name);
        const auto& pieces = s.sets[a]->pieces;
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j) unique = unique && !nocase::equal(pieces[i]->name, pieces[j]->name);
    }
    const std::string written = mapGenPiecesText();
    mapGenParsePieces(written.c_str());
    fuzz::check(!unique || mapGenPiecesText() == written);
    mapGenResetForTests();
    return 0;
}
