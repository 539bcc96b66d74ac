// Mission-map generator data: the piece sets (from the library or "MapGeneration.def"), the
// rules, the pieces file that caches every piece's measurement, and the one-piece-a-frame step
// that measures them.
#include "devtools/mapgen.h"
#include "core/standin.h"

#include <cctype>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/tokenize.h"
#include "devtools/editlib.h"
#include "devtools/mapgenimpl.h"
#include "devtools/edittransform.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "platform/clock.h"
#include "world/group.h"
#include "world/objlib.h"

namespace {

std::string g_dataFolder;   // set by tests; empty: the developer data root's

// The library name filters: a path with any of these (any case) is never a piece.
constexpr const char* kSkipWords[] = {"unique",       "generic",      "_spcl_",         "stc_",    "swr_elevator",
                                      "cav_h_bnd_02", "cav_lr_str_02", "ofc1_sr_bnd_01", "_tyrant_"};

bool has(const char* text, const char* part) { return strstri(text, part) != nullptr; }
bool hasCase(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

}  // namespace

// The message is cut to 1023 characters. The finished line goes to conPrintf as an argument of
// "%s", so a percent sign that came in with a name is not read as a format a second time.
void mapGenPrintf(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (mapGenEnvironment().print)
        mapGenEnvironment().print(line);
    else
        conPrintf("%s", line);
}

uint32_t mapGenNowMs() {
    return mapGenEnvironment().nowMs ? mapGenEnvironment().nowMs() : clockMilliseconds();
}

// The state is built on first use, so no start-up order between source files matters. The
// reference stays valid for the whole run; mapGenResetForTests assigns over the object and does
// not replace it.
MapGenState& mapGenState() {
    static MapGenState s;
    return s;
}

MapGenEnvironment& mapGenEnvironment() {
    static MapGenEnvironment e;
    return e;
}

// ---- Words of the data files

// The data files are whitespace-separated words. A word longer than its field is cut to it (the
// rest of the word is dropped), and a number that does not read is 0, so hostile text can
// neither overflow a name nor stall a reader.
MapGenWords::MapGenWords(const char* text) : p_(text ? text : "") {}

// False means that only whitespace was left, and out is then empty. With size 4, the text "abcdef
// gh" gives "abc", and the next call starts at "gh", not at "def".
bool MapGenWords::next(char* out, size_t size) {
    while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    if (!*p_) {
        if (size) out[0] = 0;
        return false;
    }
    size_t n = 0;
    while (*p_ && !std::isspace(static_cast<unsigned char>(*p_))) {
        // One byte is held back for the terminator. The read position moves on even when the
        // character is dropped, which is what ends the loop on a word longer than the field.
        if (n + 1 < size) out[n++] = *p_;
        ++p_;
    }
    if (size) out[n] = 0;
    return true;
}

// The result tells whether a word was there, not whether it was a number: "abc" gives true with 0,
// and "12abc" gives true with 12. At the end of the text the value is 0, so callers that ignore
// the result still get a defined number.
bool MapGenWords::nextInt(int* out) {
    char word[64];
    *out = 0;
    if (!next(word, sizeof word)) return false;
    // strtol stops at the limits of long, which may be wider than int, so the value is clamped
    // again before it is narrowed.
    const long v = std::strtol(word, nullptr, 10);
    *out = int(std::clamp<long>(v, -2147483647L - 1, 2147483647L));
    return true;
}

bool MapGenWords::nextFloat(float* out) {
    char word[64];
    *out = 0;
    if (!next(word, sizeof word)) return false;
    // strtof accepts "inf" and "nan" and gives infinity for a number too large. All of these
    // become 0, so no non-finite coordinate or area gets in through a data file.
    const float v = std::strtof(word, nullptr);
    *out = std::isfinite(v) ? v : 0.0f;
    return true;
}

bool MapGenWords::atEnd() const {
    const char* q = p_;
    while (*q && std::isspace(static_cast<unsigned char>(*q))) ++q;
    return !*q;
}

// Looks at the next word without taking it, so a parser can leave a loop and still read the word
// that ended it. The match is case-sensitive and needs the whole word: "beginning" does not match
// "begin".
bool MapGenWords::peekIs(const char* word) const {
    const char* q = p_;
    while (*q && std::isspace(static_cast<unsigned char>(*q))) ++q;
    const size_t n = std::strlen(word);
    return std::strncmp(q, word, n) == 0 && (!q[n] || std::isspace(static_cast<unsigned char>(q[n])));
}

// ---- Files

std::string mapGenDataFolder() {
    if (!g_dataFolder.empty()) return g_dataFolder;
    const char* root = VTR_CALL_HOOK(mapGenEnvironment(), dataRoot);
    if (!root || !root[0]) return {};
    return std::string(root) + "/defs";
}

void mapGenSetDataFolder(const char* folder) { g_dataFolder = folder ? folder : ""; }

// An empty result has two causes, no folder known or a game path that could not be located, and
// callers treat both as a file that cannot be opened.
std::string mapGenDataPath(const char* fileName, bool forWriting) {
    const std::string folder = mapGenDataFolder();
    if (folder.empty()) return {};
    const std::string path = folder + "/" + fileName;
    // A folder set by hand and an absolute root are disk paths already, so they skip the search
    // through the game's data folders.
    if (!g_dataFolder.empty() || fileIsAbsolutePath(path.c_str())) return path;
    // A game path: found in the data folders, or placed in the last one.
    char disk[kFileDiskPathSize];
    const char* found = forWriting ? fileLocateWrite(path.c_str(), disk, sizeof disk)
                                   : fileLocateRead(path.c_str(), disk, sizeof disk);
    return found ? std::string(found) : std::string();
}

// Whitespace has to be refused because MapGenWords splits on it: a name with a space would be read
// back as two words and shift every field after it.
bool mapGenNameIsSafe(const char* name) {
    if (!name || !name[0]) return false;
    for (const char* c = name; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (!(std::isalnum(u) || u == '_' || u == '.' || u == '/' || u == '-')) return false;
    }
    return true;
}

// A name bound for a file or a map line, refused with a console line unless safe.
bool mapGenAcceptName(const char* what, const char* name) {
    if (mapGenNameIsSafe(name)) return true;
    mapGenPrintf("MapGeneration: the %s \"%s\" is refused: names may hold only A-Z, a-z, 0-9, '_', '.', '/' and '-'.\n",
                 what, name ? name : "");
    return false;
}

// On failure the caller's text is left as it was. Binary mode keeps the bytes unchanged; carriage
// returns do no harm, since the word reader counts them as whitespace.
bool mapGenReadFile(const char* fileName, std::string* text) {
    const std::string path = mapGenDataPath(fileName);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// ---- Sets and rules

MapGenSet* mapGenFindSet(const char* name) {
    // The backward search makes a later set win over an earlier one whose name differs only in
    // case. setNamed compares exactly, so two such sets can exist side by side.
    if (!name) return nullptr;
    MapGenState& s = mapGenState();
    for (auto it = s.sets.rbegin(); it != s.sets.rend(); ++it)
        if (nocase::equal((*it)->name, name)) return *it;
    return nullptr;
}

MapGenRule* mapGenFindRule(const char* name) {
    if (!name) return nullptr;
    MapGenState& s = mapGenState();
    for (auto it = s.rules.rbegin(); it != s.rules.rend(); ++it)
        if (nocase::equal((*it)->name, name)) return *it;
    return nullptr;
}

MapGenPiece* mapGenFindPiece(MapGenSet* set, const char* name) {
    if (!set || !name) return nullptr;
    for (MapGenPiece* p : set->pieces)
        if (nocase::equal(p->name, name)) return p;
    return nullptr;
}

namespace {

// Finds a set by its exact name or appends a new, empty one that the state owns. Both callers pass
// names that already fit the field, so the copy does not shorten them; a shortened name would fail
// the comparison next time and create a second set.
MapGenSet* setNamed(const char* name) {
    MapGenState& s = mapGenState();
    for (MapGenSet* set : s.sets)
        if (std::strcmp(set->name, name) == 0) return set;
    auto* set = new MapGenSet;
    std::snprintf(set->name, sizeof set->name, "%s", name);
    s.sets.push_back(set);
    return set;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The position in the table is the value of MapGenPieceType, so the two must keep the same order:
// "hall" is at 2, which is kMapGenHall. An unknown word counts as a start piece.
int typeFromWord(const char* word) {
    static const char* const kTypes[] = {"start", "end", "hall", "room", "door", "elevator"};
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(word, kTypes[i]) == 0) return i;
    return kMapGenStart;
}

int sizeFromWord(const char* word) {
    if (std::strcmp(word, "medium") == 0) return kMapGenMedium;
    if (std::strcmp(word, "large") == 0) return kMapGenLarge;
    return kMapGenSmall;
}

// The limit is the length of the portalPos and portalDir arrays, so a stored count can be used to
// index them.
int clampPortals(int n) { return std::clamp(n, 0, kMapGenPortalsMax); }

}  // namespace

// Rules hold plain pointers to sets, and placed pieces hold pointers to set pieces. After this
// call those pointers are stale: the rules have to be parsed again to link them anew, and the map
// tree must be gone or no longer used.
void mapGenFreeSets() {
    MapGenState& s = mapGenState();
    for (MapGenSet* set : s.sets) {
        for (MapGenPiece* p : set->pieces) delete p;
        delete set;
    }
    s.sets.clear();
}

void mapGenFreeRules() {
    MapGenState& s = mapGenState();
    for (MapGenRule* r : s.rules) delete r;
    s.rules.clear();
}

// The grammar is "begin SET", then any number of "piece PATH PORTALS TYPE SIZE", then a closing
// word. Reading stops at the first word outside a set that is not "begin". Sets repeated under the
// same exact name are merged, and pieces are appended without a check for duplicates.
void mapGenParseDefs(const char* text) {
    MapGenWords w(text);
    char word[kMapGenPathSize];
    while (w.peekIs("begin")) {
        w.next(word, sizeof word);
        char setName[kMapGenNameSize];
        if (!w.next(setName, sizeof setName)) break;
        const bool safeSet = mapGenAcceptName("set", setName);
        // A refused set still has its pieces read, with nowhere to put them, so the reader stays
        // in step and the next "begin" is found.
        MapGenSet* set = safeSet ? setNamed(setName) : nullptr;
        while (w.peekIs("piece")) {
            w.next(word, sizeof word);
            char path[kMapGenPathSize], type[32], size[32];
            int portals = 0;
            w.next(path, sizeof path);
            w.nextInt(&portals);
            w.next(type, sizeof type);
            w.next(size, sizeof size);
            // All four fields were taken above, so skipping here lands on the next "piece" word
            // and not in the middle of this entry.
            if (!set || !mapGenAcceptName("piece path", path)) continue;
            auto* piece = new MapGenPiece;
            utf8CopyWhole(piece->path, sizeof piece->path, path);
            utf8CopyWhole(piece->name, sizeof piece->name, baseName(path));
            piece->portals = clampPortals(portals);
            piece->type = typeFromWord(type);
            piece->size = sizeFromWord(size);
            set->pieces.push_back(piece);
        }
        w.next(word, sizeof word);   // the word that ends the set ("end")
    }
}

bool mapGenLoadDefs() {
    std::string text;
    if (!mapGenReadFile(kMapGenDefFile, &text)) return false;
    mapGenParseDefs(text.c_str());
    return true;
}

// The old rules go first, even when the text turns out to hold none. The sets should be loaded
// before this runs, because the links from rules to sets are made at its end and nowhere else in
// the parsing.
void mapGenParseRules(const char* text) {
    mapGenFreeRules();
    MapGenState& s = mapGenState();
    MapGenWords w(text);
    char word[kMapGenNameSize];
    while (w.peekIs("begin")) {
        w.next(word, sizeof word);
        auto* rule = new MapGenRule;
        w.next(rule->name, sizeof rule->name);
        bool safe = mapGenAcceptName("rule", rule->name);
        // Keys match in any case, but "end" must be lower case. An unknown key is passed over one
        // word at a time, so its value is tried as a key too: in "foo 12 rooms 3", both "foo" and
        // "12" are ignored and rooms becomes 3. A missing "end" lets the rule run to the end of
        // the text.
        while (w.next(word, sizeof word) && std::strcmp(word, "end") != 0) {
            struct Text {
                const char* key;
                char* field;
            };
            // Both tables hold pointers into the current rule, so a new key of either kind needs
            // just one more row. The text fields must all be kMapGenNameSize long, since that is
            // the size passed to the reader below.
            const Text texts[] = {{"mapset", rule->mapset},
                                  {"scenefile", rule->scenefile},
                                  {"scenefilevillains", rule->scenefileVillains},
                                  {"ambientsound", rule->ambientSound}};
            struct Int {
                const char* key;
                int* field;
            };
            const Int ints[] = {{"branch", &rule->branch},       {"minhalls", &rule->minhalls},
                                {"maxhalls", &rule->maxhalls},   {"maxDepth", &rule->maxDepth},
                                {"minDepth", &rule->minDepth},   {"objectivedepth", &rule->objectivedepth},
                                {"objectives", &rule->objectives}, {"rooms", &rule->rooms},
                                {"roomsperfloor", &rule->roomsperfloor}};
            bool known = false;
            if (nocase::equal(word, "minarea")) {
                w.nextFloat(&rule->minarea);
                known = true;
            } else if (nocase::equal(word, "maxarea")) {
                w.nextFloat(&rule->maxarea);
                known = true;
            }
            for (const Text& t : texts)
                if (!known && nocase::equal(word, t.key)) {
                    w.next(t.field, kMapGenNameSize);
                    // The mapset is only matched against set names; the others go into maps.
                    if (t.field != rule->mapset && !mapGenAcceptName(t.key, t.field)) t.field[0] = 0;
                    known = true;
                }
            for (const Int& i : ints)
                if (!known && nocase::equal(word, i.key)) {
                    w.nextInt(i.field);
                    // Budgets add and subtract these: no value may carry them past an int.
                    *i.field = std::clamp(*i.field, -kMapGenRuleIntLimit, kMapGenRuleIntLimit);
                    known = true;
                }
        }
        // Every level of the tree is a level of recursion.
        rule->maxDepth = std::min(rule->maxDepth, kMapGenMaxDepthCap);
        // A rule with a refused name is dropped only here, after its body was read, so the rules
        // behind it are still parsed. Until it is pushed, the rule belongs to this loop and must
        // be deleted.
        if (safe)
            s.rules.push_back(rule);
        else
            delete rule;
    }
    // The mapset must equal the set's name exactly, case included, unlike in mapGenFindSet. A rule
    // whose mapset matches nothing stays in the list with a null set.
    for (MapGenRule* r : s.rules) {
        r->set = nullptr;
        for (MapGenSet* set : s.sets)
            if (std::strcmp(set->name, r->mapset) == 0) r->set = set;
    }
}

bool mapGenLoadRules() {
    std::string text;
    if (!mapGenReadFile(kMapGenRulesFile, &text)) {
        mapGenFreeRules();
        return false;
    }
    mapGenParseRules(text.c_str());
    return true;
}

// ---- Sets from the object library

bool mapGenClassifyPath(const char* path, MapGenPathInfo* out) {
    *out = MapGenPathInfo{};
    // This refuses a path that ends in a slash and names that start with an underscore.
    const char* name = baseName(path);
    if (!name[0] || name[0] == '_') return false;
    for (const char* word : kSkipWords)
        if (has(path, word)) return false;
    // Among the paths with "door" in them, only the frames count as pieces.
    if (has(path, "door") && !has(path, "frame")) return false;
    const bool weaver = hasCase(path, "weaver_lrg_caves");
    const bool verav = hasCase(path, "verav_lrg_caves");
    if (!hasCase(path, "_Lairs") || !(hasCase(path, "trays") || weaver || verav)) return false;
    if (hasCase(path, "Veraviri/trays") && !hasCase(path, "Verav_")) return false;

    if (weaver || verav) {
        out->set = weaver ? "weavercaves" : "veravcaves";
    } else {
        // The search cannot fail, because paths without "_Lairs" were refused above. The set is
        // the part after the one separator character, up to the next slash:
        // "x_Lairs/Caves/trays/a_hall_01" gives "Caves".
        const char* after = std::strstr(path, "_Lairs") + std::strlen("_Lairs");
        if (*after) ++after;   // the separator
        const char* end = std::strchr(after, '/');
        out->set.assign(after, end ? size_t(end - after) : std::strlen(after));
    }

    // Zero portals stands for a name that no test below could count; mapGenBuildSetsFromLibrary
    // reports such a piece and leaves it out.
    int portals = 0, type = kMapGenRoom;
    if (weaver || verav) {
        // These tests are not exclusive, and a later match overrides an earlier one, so their
        // order matters. A path with both "3wy" and "elv" keeps the 3 portals of the first and
        // takes the elevator type of the second.
        if (has(path, "3wy")) type = kMapGenRoom, portals = 3;
        if (has(path, "4wy")) type = kMapGenRoom, portals = 4;
        if (has(path, "jct")) type = kMapGenHall, portals = 2;
        if (has(path, "elv")) type = kMapGenElevator;
        if (has(path, "_end_")) type = kMapGenEnd, portals = 1;
        if (has(path, "strt")) type = kMapGenStart, portals = 1;
    } else if (has(path, "doors")) {
        type = kMapGenDoor, portals = 2;
    } else if (has(path, "start")) {
        type = kMapGenStart, portals = 1;
    } else if (has(path, "elev") || has(path, "hall") || has(path, "_h_")) {
        // The portal count and the type are worked out separately. "cave_h_3wy_01" has 3 portals
        // and is a hall. "a_elev_4wy_01" has 4 portals but is a room, because "elev" alone opens
        // this branch without making an elevator.
        if (has(path, "_3wy_") || has(path, "Tsection"))
            portals = 3;
        else if (has(path, "_4wy_"))
            portals = 4;
        else if (has(path, "_bnd_") || has(path, "_str_"))
            portals = 2;
        else
            portals = has(path, "_end") ? 1 : 2;
        if (has(path, "_elv_") || has(path, "elevator"))
            type = kMapGenElevator;
        else if (has(path, "_h_") || has(path, "_sh_") || has(path, "hall"))
            type = kMapGenHall;
        else
            type = kMapGenRoom;
        // This comes after the choice of type so that an end piece overrides hall, elevator and
        // room alike.
        if (has(path, "_end")) type = kMapGenEnd;
    } else if (has(path, "rooms") || has(path, "rms")) {
        type = kMapGenRoom;
        if (has(path, "_3wy_"))
            portals = 3;
        else if (has(path, "_4wy_"))
            portals = 4;
        else if (has(path, "_bnd") || has(path, "_str") || has(path, "_90") || has(path, "corner"))
            portals = 2;
        else if (has(path, "_end") || has(path, "deadend"))
            type = kMapGenEnd, portals = 1;
        else if (has(path, "Verav_rm") || has(path, "Verav_Tech_Lab_01"))
            portals = 1;
    }
    out->portals = portals;
    out->type = type;
    out->size = kMapGenSmall;
    return true;
}

// Adds to whatever sets exist and does not look for duplicates, so running it again without
// mapGenFreeSets first would list the pieces twice.
void mapGenBuildSetsFromLibrary() {
    const int count = objectLibraryNameCount();
    for (int i = 0; i < count; ++i) {
        const char* name = objectLibraryNameAt(i);
        const char* file = objectLibraryNamePathAt(i);
        if (!name || !file) continue;
        const char* slash = std::strrchr(file, '/');
        // The library file's own name is swapped for the piece's, since the classifier looks for
        // words in both folder and piece name: file "a/b/c.geo" with name "hall_01" gives
        // "a/b/hall_01".
        const std::string path = (slash ? std::string(file, size_t(slash - file) + 1) : std::string()) + name;
        MapGenPathInfo info;
        if (!mapGenClassifyPath(path.c_str(), &info)) continue;
        if (info.portals == 0) {
            mapGenPrintf("%s has no portals.\n", path.c_str());
            continue;
        }
        if (!mapGenAcceptName("piece path", path.c_str()) || !mapGenAcceptName("set", info.set.c_str())) continue;
        // A path or set name that does not fit is skipped and not cut, because a cut one could
        // stand for something else.
        if (path.size() >= kMapGenPathSize || info.set.size() >= kMapGenNameSize) continue;
        auto* piece = new MapGenPiece;
        std::snprintf(piece->path, sizeof piece->path, "%s", path.c_str());
        std::snprintf(piece->name, sizeof piece->name, "%s", name);
        piece->portals = info.portals;
        piece->type = info.type;
        piece->size = info.size;
        // The set is created only once a piece has passed every check, so the library adds no
        // empty sets.
        setNamed(info.set.c_str())->pieces.push_back(piece);
    }
}

// ---- The pieces file

void mapGenParsePieces(const char* text) {
    // Fills in pieces that are already in the sets, so the sets have to be built first. The
    // exclude list is replaced, not added to. The field order must stay the same as in
    // mapGenPiecesText.
    MapGenState& s = mapGenState();
    s.excluded.clear();
    MapGenWords w(text);
    char first[kMapGenNameSize], second[kMapGenNameSize];
    while (w.next(first, sizeof first) && w.next(second, sizeof second)) {
        if (std::strcmp(first, "exclude") == 0) {
            if (mapGenAcceptName("excluded piece", second)) s.excluded.emplace_back(second);
            continue;
        }
        // A record for a piece that is no longer in the sets is read into this throwaway piece.
        // Its length depends on its own counts, so it cannot be skipped without being read.
        MapGenPiece scratch;
        MapGenPiece* piece = mapGenFindPiece(mapGenFindSet(first), second);
        MapGenPiece* into = piece ? piece : &scratch;
        int n = 0;
        if (!w.nextInt(&n)) break;
        into->footprint.clear();
        // The count comes from the file and is not used to reserve memory. A count far too high
        // ends when the words run out, and a negative one reads no points.
        for (int i = 0; i < n; ++i) {
            MapGenPoint pt{};
            if (!w.nextFloat(&pt.x) || !w.nextFloat(&pt.z)) break;
            into->footprint.push_back(pt);
        }
        float area = 0;
        w.nextFloat(&area);
        into->area = area;
        int portals = 0;
        w.nextInt(&portals);
        into->portals = clampPortals(portals);
        // The loop runs on the count as written, not the clamped one, so that the surplus numbers
        // are consumed as well. With 10 portals, 60 numbers are read, the first 8 portals are
        // stored and the piece's count is 8. The test for the end of the text stops a huge count
        // early.
        for (int i = 0; i < portals && !w.atEnd(); ++i) {
            float v[6];
            for (float& f : v) w.nextFloat(&f);
            if (i >= kMapGenPortalsMax) continue;
            for (int k = 0; k < 3; ++k) {
                into->portalPos[i][k] = v[k];
                into->portalDir[i][k] = v[3 + k];
            }
        }
        w.nextInt(&into->hasEncounter);
        // The position is in the file only when the flag is not zero; reading it regardless would
        // swallow the fields that follow.
        if (into->hasEncounter)
            for (float& f : into->encounterPos) w.nextFloat(&f);
        w.nextInt(&into->hasObjectiveSpawn);
        // An elevator's first two portals are made the same in position and direction. The type
        // comes from the set, not from this file, so a throwaway piece, which has the default
        // type, does not get here.
        if (into->type == kMapGenElevator) {
            copyVec3(into->portalPos[1], into->portalPos[0]);
            copyVec3(into->portalDir[1], into->portalDir[0]);
        }
    }
}

// A piece not yet measured is written with 0 footprint points, which marks it as still to do when
// the file is read again. The unmeasurable flag is not saved, so such a piece gets another try in
// the next run.
std::string mapGenPiecesText() {
    const MapGenState& s = mapGenState();
    std::string out;
    char line[256];
    auto put = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        out += line;
    };
    for (const std::string& e : s.excluded) out += "exclude " + e + "\n";
    out += "\n";
    for (const MapGenSet* set : s.sets)
        for (const MapGenPiece* p : set->pieces) {
            out += std::string(set->name) + " " + p->name + "\n";
            put("\t%d\n", int(p->footprint.size()));
            for (const MapGenPoint& pt : p->footprint) put("\t\t%f %f\n", double(pt.x), double(pt.z));
            put(" %f ", p->area);
            put("\t%d\n", p->portals);
            for (int i = 0; i < p->portals && i < kMapGenPortalsMax; ++i)
                put("\t\t%f %f %f    %f %f %f\n", double(p->portalPos[i][0]), double(p->portalPos[i][1]),
                    double(p->portalPos[i][2]), double(p->portalDir[i][0]), double(p->portalDir[i][1]),
                    double(p->portalDir[i][2]));
            put("\t%d\n", p->hasEncounter);
            if (p->hasEncounter)
                put("\t%f %f %f\n", double(p->encounterPos[0]), double(p->encounterPos[1]), double(p->encounterPos[2]));
            put("\t%d\n", p->hasObjectiveSpawn);
        }
    // The parser takes these two words as a set and a piece name, finds no count after them and
    // stops.
    out += "eof eof";
    return out;
}

bool mapGenWritePieces() {
    const std::string path = mapGenDataPath(kMapGenPiecesFile, true);
    const std::string text = mapGenPiecesText();
    // Replaced whole: a crash mid-write leaves the old cache (and its exclude lines) or the new.
    if (path.empty() || !fileWriteReplacing(path.c_str(), text.data(), text.size())) {
        mapGenPrintf("Couldn't write %s\n", path.empty() ? kMapGenPiecesFile : path.c_str());
        return false;
    }
    return true;
}

// ---- Measuring

void mapGenMakePending(const char* name) { editPlaceLibraryPiece(name); }

namespace {

bool excluded(const char* name) {
    for (const std::string& e : mapGenState().excluded)
        if (nocase::equal(e.c_str(), name)) return true;
    return false;
}

}  // namespace

// Meant to be called again while it returns 1. One call asks for a piece's definition, a later
// call finds that definition pending and measures it, and the call after that moves on to the next
// piece. When none is left, the results are saved and it returns 0.
int mapGenProcessPieces() {
    MapGenState& s = mapGenState();
    if (!s.piecesRead) {
        // Set before the attempt, so a missing file is not looked for again on every call.
        s.piecesRead = true;
        std::string text;
        if (mapGenReadFile(kMapGenPiecesFile, &text)) mapGenParsePieces(text.c_str());
    }
    MapGenSet* set = nullptr;
    MapGenPiece* piece = nullptr;
    // The search starts from the first set each time, so no position has to survive between calls
    // while pieces are being removed. An empty footprint is what marks a piece as unmeasured, so
    // pieces filled from the cache are passed over.
    for (MapGenSet* st : s.sets) {
        for (MapGenPiece* p : st->pieces)
            if (p->footprint.empty() && !p->unmeasurable) {
                set = st;
                piece = p;
                break;
            }
        if (piece) break;
    }
    if (!piece) {
        // One try per batch of measurements: a cache that cannot be written is reported once,
        // not every frame.
        if (s.piecesDirty) mapGenWritePieces();
        s.piecesDirty = false;
        return 0;
    }
    // While the library is loading nothing is asked for or measured, but work remains, so the
    // caller has to come back.
    if (editLibraryLoading()) return 1;
    GroupDef* pending = editPlacementDef();
    // The pending definition may be some other piece, so the name is compared before its geometry
    // is used for this one.
    if (pending && pending->name && nocase::equal(pending->name, piece->name)) {
        if (excluded(piece->name)) {
            // The pointer has to leave the set before the piece is deleted, or the set would keep
            // a dead entry. Returning at once means the next call searches the changed list
            // afresh.
            set->pieces.erase(std::find(set->pieces.begin(), set->pieces.end(), piece));
            delete piece;
            return 1;
        }
        // A piece without points would be found again every frame: it is left unmeasured.
        if (!mapGenMeasurePiece(piece, pending)) piece->unmeasurable = true;
        s.piecesDirty = true;
        return 1;
    }
    // The request is repeated on every call until the definition shows up as the pending one.
    mapGenMakePending(piece->name);
    return 1;
}

void mapGenResetForTests() {
    MapGenState& s = mapGenState();
    // The tree goes before the sets because its nodes point at their pieces. All three must be
    // freed before the state is overwritten below, which would lose the last pointers to them.
    mapGenFreeTree(s.root);
    mapGenFreeSets();
    mapGenFreeRules();
    s = MapGenState{};
    mapGenEnvironment() = MapGenEnvironment{};
    g_dataFolder.clear();
}
