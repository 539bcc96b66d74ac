// Fuzzes the mission-map generator's data file readers: the input is a def file, a rules file
// and a pieces file separated by zero bytes. Any bytes give sets and rules whose names are safe
// for map lines, no piece with more than 8 portals or a non-finite point, rules no deeper than
// the cap, and a pieces file that reads back to the same text.
#include "fuzzutil.h"
#include "devtools/mapgen.h"

#include <cmath>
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
    const std::string written = mapGenPiecesText();
    mapGenParsePieces(written.c_str());
    fuzz::check(mapGenPiecesText() == written);
    mapGenResetForTests();
    return 0;
}
