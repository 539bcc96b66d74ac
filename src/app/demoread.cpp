// The demo reader: a demo file's lines into subjects and keyframes, then the keyframes filled
// forward (generations, looks, positions between recorded ones), and the search of a
// subject's state at a point of demo time.
#include "app/demodata.h"

#include "app/demo.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/textutil.h"
#include "textparser/parserread.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The one demo in memory. The read functions fill it, demoData hands out a reference to it, and
// demoDataClear empties it, so a new read replaces whatever was loaded before.
DemoData g_data;
// Tells a file refused for its header apart from one that could not be read at all, since both
// make the read functions return false. Each new read resets it.
bool g_refusedHeader = false;

constexpr const char* kBaseScene = "scenes/default_base.txt";
// A base record's text is far below this; a larger length prefix is a damaged or hostile word,
// refused before anything is allocated for it.
constexpr uint32_t kBaseTextMax = 16u << 20;
constexpr int kBaseLengthSize = 4;
// Keeps running times far from overflow whatever the steps of a damaged file add up to.
constexpr int64_t kTimeLimit = int64_t(1) << 48;
constexpr int kHexPerValue = 8;
constexpr int kValuesPerBone = 3;

// The words of one line; missing ones read as empty.
struct Line {
    char* words[kDemoMaxWords];
    int count;
    // The count is tested first because entries past it are never set by Line itself. Readers can
    // therefore ask for optional words without checking the count, and an absent number comes out
    // as 0.
    const char* word(int i) const { return i < count && words[i] ? words[i] : ""; }
};

// Cuts the next line (ended by LF, a CR before it dropped) off the text and splits it into
// words. False at the end of the text.
bool nextLine(char** cursor, char* end, Line* line) {
    char* start = *cursor;
    if (!start || start >= end) return false;
    char* lf = static_cast<char*>(std::memchr(start, '\n', size_t(end - start)));
    // A last line without LF is ended at the end pointer itself, so the caller's buffer needs one
    // writable byte past its stated length.
    char* stop = lf ? lf : end;
    *cursor = lf ? lf + 1 : end;
    if (stop > start && stop[-1] == '\r') --stop;
    *stop = '\0';
    // A NUL inside the line ends it early, which the tokenizer does by itself.
    line->count = tokenizeLine(start, line->words, kDemoMaxWords, nullptr);
    return true;
}

// Reads a leading decimal number and ignores what follows it: "12abc" gives 12, and a word without
// digits gives 0. Values outside int stop at its limits instead of wrapping.
int toInt(const char* text) {
    long long v = std::strtoll(text, nullptr, 10);
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Gives 0 for NaN, infinity and numbers too large for a double. Numbers that fit a double but not
// a float stop at the float limits, so "1e300" becomes FLT_MAX and nothing stored from here is
// non-finite.
float toReal(const char* text) {
    double v = std::strtod(text, nullptr);
    if (!std::isfinite(v)) return 0;
    return float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

// A colour as the writer gave it: six hexadecimal digits are opaque.
uint32_t toColor(const char* text) {
    unsigned long long v = std::strtoull(text, nullptr, 16);
    uint32_t c = uint32_t(v);
    // The test is on the value, not on the number of digits: "ff8000" becomes 0xffff8000, and so
    // does "00ff8000", while "80ff8000" keeps its own top byte.
    return c <= 0xffffffu ? c | 0xff000000u : c;
}

// Tells a bare scale value from a command word on the lines after COSTUME. A sign, an exponent or
// an empty word makes it false.
bool digitsAndPoints(const char* text) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
    return true;
}

// Maps the second word of a line to a subject number. A word that is neither one of the three
// names nor a number gives 0, which sends the line to readWholeDemoLine.
int subjectOf(const char* word) {
    if (nocase::equal(word, "CAM")) return kDemoSubjectCamera;
    if (nocase::equal(word, "DYNGROUPS")) return kDemoSubjectDynGroups;
    if (nocase::equal(word, "SKYFILE")) return kDemoSubjectSky;
    return toInt(word);
}

// Accepts exactly the ids for which findSubject has a slot. readSubjectLine uses the subject it
// gets without a null test, so the two must be changed together.
bool isEntityOrSpecial(int subject) {
    return (subject >= 1 && subject < kDemoEntityIds) || subject == kDemoSubjectCamera ||
           subject == kDemoSubjectDynGroups || subject == kDemoSubjectSky;
}

// Looks a subject up through its slot and makes it on first use if asked to. Returns null for an
// id without a slot, or for an unseen subject when create is false.
DemoSubject* findSubject(int id, bool create) {
    DemoData& d = g_data;
    DemoSubject** slot = nullptr;
    if (id == kDemoSubjectCamera)
        slot = &d.camera;
    else if (id == kDemoSubjectDynGroups)
        slot = &d.dynGroups;
    else if (id == kDemoSubjectSky)
        slot = &d.sky;
    else if (id >= 1 && id < kDemoEntityIds)
        slot = &d.byId[id];
    if (!slot) return nullptr;
    if (!*slot && create) {
        // The vector owns each subject through a unique_ptr, so the raw pointers in the slots stay
        // good when the vector grows.
        d.subjects.push_back(std::make_unique<DemoSubject>());
        *slot = d.subjects.back().get();
        (*slot)->id = id;
    }
    return *slot;
}

// The subject's keyframe at time t. Lines come in time order; one of a damaged file that goes
// back in time is put in its place, so that the list stays ordered.
DemoKeyframe* keyframeAt(DemoSubject* s, int64_t t) {
    std::vector<DemoKeyframe>& keys = s->keys;
    if (!keys.empty() && keys.back().time == t) return &keys.back();
    auto at = std::lower_bound(keys.begin(), keys.end(), t,
                               [](const DemoKeyframe& k, int64_t time) { return k.time < time; });
    if (at != keys.end() && at->time == t) return &*at;
    DemoKeyframe fresh;
    fresh.time = t;
    return &*keys.insert(at, std::move(fresh));
}

// The base word: the length of the base text with its NUL (4 bytes, little-endian), then the
// zlib stream of it, all escaped into one word.
void readBase(const char* word) {
    const DemoServices& svc = svcDemo();
    char* packed = nullptr;
    char* text = nullptr;
    unescapeStringInto(&packed, word);
    int packedLength = estrLength(&packed);
    bool ok = false;
    if (packedLength >= kBaseLengthSize) {
        const auto* b = reinterpret_cast<const uint8_t*>(packed);
        uint32_t n =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        // The order of the tests matters. The claimed length is checked before anything is
        // unpacked, and n >= 1 keeps text[n - 1] inside the text. The last two tests make sure the
        // parser gets exactly the promised bytes, ending in a NUL. As an example, prefix bytes 10
        // 00 00 00 (hex) ask for 16 bytes, the last of them the NUL.
        ok = n >= 1 && n <= kBaseTextMax && estrUncompress(&text, &packed) &&
             estrLength(&text) == int(n) && text[n - 1] == '\0';
    }
    const ParseTableRow* table = svc.baseTable();
    void* record = ok && table ? svc.baseForRead() : nullptr;
    if (record && ParserReadText(text, table, record)) {
        svc.loadScene(kBaseScene);
        if (!svc.baseSetUp()) std::printf("ERROR: failed to init base\n");
    } else {
        std::printf("ERROR: couldn't load base\n");
    }
    estrDestroy(&packed);
    estrDestroy(&text);
}

// Handles lines whose subject is no entity, camera, dynamic groups or sky. Unknown commands are
// reported only for subjects below 1; those with an id too large are dropped silently.
void readWholeDemoLine(const Line& line, int subject, int64_t t) {
    DemoData& d = g_data;
    const char* command = line.word(2);
    if (nocase::equal(command, "Map")) {
        strncpyTerminated(line.word(3), int(sizeof d.map), d.map);
    } else if (nocase::equal(command, "Base")) {
        readBase(line.word(3));
    } else if (nocase::equal(command, "Time")) {
        d.timeOfDay = toReal(line.word(3));
    } else if (nocase::equal(command, "Del")) {
        // Marks every subject seen so far as removed at this time, adding a keyframe where there
        // is none. Subjects that first appear on later lines are not touched.
        for (auto& s : d.subjects)
            keyframeAt(s.get(), t)->flags |= kDemoKeyRemoved;
    } else if (nocase::equal(command, "Chat") || nocase::equal(command, "EntRagdoll") ||
               nocase::equal(command, "GlobalAbsTime")) {
    } else if (subject < 1) {
        std::printf("Unknown command: %s\n", command);
    }
}

// Reads the place for both ORIGIN and TARGET. After "pos" come three coordinates; with any other
// word, the entity and the bone are taken from the two words after it.
DemoFxPlace readPlace(const Line& line) {
    DemoFxPlace place{};
    if (nocase::equal(line.word(3), "pos")) {
        place.kind = kDemoFxPlacePosition;
        for (int i = 0; i < 3; ++i)
            place.position[i] = toReal(line.word(4 + i));
    } else {
        place.kind = kDemoFxPlaceEntity;
        place.entity = toInt(line.word(4));
        place.bone = toInt(line.word(5));
    }
    return place;
}

struct ReadState {
    // After a "COSTUME" line: the look that lines of one scale value each continue, and the
    // next scale they set.
    DemoLookData* scaleLook = nullptr;
    int nextScale = 0;
    // The effect the lines after "FX" fill; none after an effect that was dropped.
    DemoSubject* fxSubject = nullptr;
    int64_t fxTime = 0;
    // An index rather than a pointer, because the keyframe's effect list can move when another
    // effect is added.
    int fxIndex = -1;
};

// Finds the effect that a modifier line belongs to. The index has meaning only in the list of one
// keyframe, so subject and time must match as well; otherwise the result is null and the caller
// ignores the line.
DemoFxEvent* lastFx(ReadState& rs, DemoSubject* s, DemoKeyframe* k) {
    if (rs.fxSubject != s || rs.fxTime != k->time || rs.fxIndex < 0 ||
        rs.fxIndex >= int(k->fx.size()))
        return nullptr;
    return &k->fx[size_t(rs.fxIndex)];
}

// Gives the keyframe a fresh look, replacing one set earlier at the same time. The returned
// pointer stays valid when keyframes are moved, because the look is a separate object held by the
// shared_ptr.
DemoLookData* newLook(DemoKeyframe* k, int kind) {
    k->flags |= kDemoKeyLook;
    k->look = std::make_shared<DemoLookData>();
    k->look->kind = kind;
    return k->look.get();
}

void readRagdoll(const Line& line, DemoKeyframe* k) {
    const char* values = line.word(6);
    // No more bones than the values word holds: a count alone never sizes anything.
    int64_t held = int64_t(std::strlen(values)) / (kHexPerValue * kValuesPerBone);
    // One bone takes 24 characters: three values of eight hexadecimal digits. A word of 50
    // characters holds 2 whole bones, so a stated count of 5 is cut to 2 and 6 values are decoded.
    // A negative count becomes 0.
    int count = int(std::clamp<int64_t>(toInt(line.word(3)), 0, held));
    k->hasRagdoll = true;
    k->ragdollCount = count;
    k->ragdollFirst = toInt(line.word(4));
    k->ragdollSecond = toInt(line.word(5));
    uint32_t* decoded = hexWordsFromString(values, count * kValuesPerBone);
    k->ragdollValues.assign(decoded, decoded + count * kValuesPerBone);
    std::free(decoded);
}

// Applies one line to the keyframe of its subject and time. The keyframe is made before the
// command is looked at, so even an unknown command or a dropped effect leaves one behind.
void readSubjectLine(ReadState& rs, const Line& line, int subject, int64_t t) {
    const char* command = line.word(2);
    DemoSubject* s = findSubject(subject, true);
    DemoKeyframe* k = keyframeAt(s, t);
    if (nocase::equal(command, "POS")) {
        for (int i = 0; i < 3; ++i)
            k->position[i] = toReal(line.word(3 + i));
        k->flags |= kDemoKeyPosition;
        // A position without an orientation takes the last one read for this subject and counts as
        // recorded, so fillBetween leaves it alone. A PYR line later at the same time still
        // overwrites it.
        if (!(k->flags & kDemoKeyOrientation)) {
            copyVec3(k->pyr, s->lastPyr);
            k->flags |= kDemoKeyOrientation;
        }
        copyVec3(s->lastPosition, k->position);
    } else if (nocase::equal(command, "PYR")) {
        for (int i = 0; i < 3; ++i)
            k->pyr[i] = toReal(line.word(3 + i));
        k->flags |= kDemoKeyOrientation;
        copyVec3(s->lastPyr, k->pyr);
    } else if (nocase::equal(command, "NEW")) {
        k->flags |= kDemoKeyCreated;
        k->name = line.word(3);
    } else if (nocase::equal(command, "DYNARRAY")) {
        k->dynArray = line.word(3);
    } else if (nocase::equal(command, "SKY")) {
        k->hasSky = true;
        k->sky1 = toInt(line.word(3));
        k->sky2 = toInt(line.word(4));
        k->skyFade = toReal(line.word(5));
    } else if (nocase::equal(command, "MOV")) {
        k->move = line.word(3);
        // The move number is taken only when the line has exactly five words; otherwise -1 stands
        // for none given.
        k->moveNumber = line.count == 5 ? toInt(line.word(4)) : -1;
    } else if (nocase::equal(command, "HP")) {
        k->hitPoints = toReal(line.word(3));
    } else if (nocase::equal(command, "HPMAX")) {
        k->maxHitPoints = toReal(line.word(3));
    } else if (nocase::equal(command, "DYNLIB")) {
        k->dynLib = line.word(3);
    } else if (nocase::equal(command, "DEL")) {
        k->flags |= kDemoKeyRemoved;
    } else if (nocase::equal(command, "NPC")) {
        DemoLookData* look = newLook(k, kDemoLookNpc);
        look->npcName = line.word(3);
        look->npcIndex = svcDemo().npcFind(line.word(3));
        if (line.count >= 5) look->costumeNumber = toInt(line.word(4));
    } else if (nocase::equal(command, "SEQ")) {
        newLook(k, kDemoLookSequencer)->sequencer = line.word(3);
    } else if (nocase::equal(command, "COSTUME")) {
        DemoLookData* look = newLook(k, kDemoLookCostume);
        look->bodyType = toInt(line.word(3));
        look->skinColor = toColor(line.word(4));
        for (int i = 5, n = 0; i < line.count && n < kDemoScales; ++i, ++n)
            look->scales[n] = toReal(line.word(i));
        rs.scaleLook = look;
        // Scale values on the COSTUME line start at word 5, but those on the lines that follow are
        // counted from scale 0 again.
        rs.nextScale = 0;
    } else if (nocase::equal(command, "PARTSNAME")) {
        // A part is accepted only if a COSTUME line came for the same subject at the same time.
        // Looks are not yet carried forward while lines are read, so a part cannot change the
        // costume of an earlier keyframe.
        if (!k->look || !(k->flags & kDemoKeyLook) || k->look->kind != kDemoLookCostume) return;
        DemoPartData part;
        part.geometry = line.word(3);
        part.texture1 = line.word(4);
        part.texture2 = line.word(5);
        for (int c = 0; c < 4 && 6 + c < line.count; ++c)
            part.colors[c] = toColor(line.word(6 + c));
        if (line.count >= 11) part.effect = line.word(10);
        k->look->parts.push_back(std::move(part));
    } else if (nocase::equal(command, "FX")) {
        // Cleared before the definition is looked up. If the effect is dropped, the scale, tint
        // and place lines after it find no effect instead of changing the one before.
        rs.fxIndex = -1;
        int definition = svcDemo().fxFind(line.word(5));
        if (definition == 0) return;
        DemoFxEvent e{};
        const char* kind = line.word(3);
        e.kind = nocase::equal(kind, "OneShot")      ? kDemoFxOneShot
                 : nocase::equal(kind, "Maintained") ? kDemoFxMaintained
                                                     : kDemoFxNone;
        e.id = toInt(line.word(4));
        e.definition = definition;
        e.value = toInt(line.word(6));
        k->fx.push_back(e);
        rs.fxSubject = s;
        rs.fxTime = t;
        rs.fxIndex = int(k->fx.size()) - 1;
    } else if (nocase::equal(command, "FXDESTROY")) {
        DemoFxEvent e{};
        e.kind = kDemoFxDestroy;
        e.id = toInt(line.word(3));
        k->fx.push_back(e);
        // A destroy event also becomes the current effect, so modifier lines that follow no longer
        // reach the one started before it.
        rs.fxSubject = s;
        rs.fxTime = t;
        rs.fxIndex = int(k->fx.size()) - 1;
    } else if (nocase::equal(command, "FXSCALE")) {
        if (DemoFxEvent* e = lastFx(rs, s, k)) {
            e->scale = toReal(line.word(3));
            e->scaleNumber = toInt(line.word(4));
        }
    } else if (nocase::equal(command, "FXDEBRIS")) {
        if (DemoFxEvent* e = lastFx(rs, s, k)) e->debris = toInt(line.word(3));
    } else if (nocase::equal(command, "FXTINT")) {
        if (DemoFxEvent* e = lastFx(rs, s, k)) {
            e->tint[0] = toInt(line.word(3));
            e->tint[1] = toInt(line.word(4));
            e->tinted = true;
        }
    } else if (nocase::equal(command, "ORIGIN")) {
        if (DemoFxEvent* e = lastFx(rs, s, k)) e->origin = readPlace(line);
    } else if (nocase::equal(command, "TARGET")) {
        if (DemoFxEvent* e = lastFx(rs, s, k)) e->target = readPlace(line);
    } else if (nocase::equal(command, "Chat")) {
        DemoTextEvent e;
        e.kind = toInt(line.word(3));
        e.number = toInt(line.word(4));
        e.text = line.word(5);
        k->texts.push_back(std::move(e));
    } else if (nocase::equal(command, "Float")) {
        DemoTextEvent e;
        e.kind = toInt(line.word(3));
        e.text = line.word(4);
        e.isFloat = true;
        k->texts.push_back(std::move(e));
    } else if (nocase::equal(command, "FloatDmg")) {
        DemoDamageEvent e;
        e.entityId = toInt(line.word(3));
        // The amount is read as a whole number, so "12.7" gives 12.
        e.amount = float(toInt(line.word(4)));
        e.text = line.word(5);
        k->damage.push_back(std::move(e));
    } else if (nocase::equal(command, "EntRagdoll")) {
        readRagdoll(line, k);
    } else if (nocase::equal(command, "XLU")) {
        // Turns a fraction into a byte, dropping the rest: 0.5 gives 127.5 and is stored as 127.
        // The clamp keeps values outside 0 to 1 from spilling into neighbouring flag bits, and the
        // old byte is masked out first so that a second XLU line replaces it.
        double v = std::trunc(double(toReal(line.word(3))) * 255.0);
        uint32_t xlu = uint32_t(std::clamp(v, 0.0, 255.0));
        k->flags = (k->flags & ~kDemoKeyTranslucencyMask) | xlu << kDemoKeyTranslucencyShift;
    } else {
        std::printf("Unknown command: %s\n", command);
    }
}

// A position between the last recorded one and the next, by time, when the gap is short.
template <class Interp>
void fillBetween(std::vector<DemoKeyframe>& keys, uint32_t flag, Vec3 DemoKeyframe::*field,
                 Interp interp) {
    // Index of the latest keyframe whose value was recorded. Keyframes before the first recorded
    // one keep the value they have. Filled ones do not get the flag, so a computed value is never
    // taken for a recorded one.
    int last = -1;
    for (int i = 0; i < int(keys.size()); ++i) {
        DemoKeyframe& k = keys[size_t(i)];
        if (k.flags & flag) {
            last = i;
            continue;
        }
        if (last < 0) continue;
        const DemoKeyframe& from = keys[size_t(last)];
        int next = i + 1;
        while (next < int(keys.size()) && !(keys[size_t(next)].flags & flag))
            ++next;
        // The limit applies to the time since the last recorded keyframe, not to the whole span.
        // With x = 0 recorded at 100 and x = 30 at 400, a keyframe at 200 within the limit gets f
        // = 100/300 and x = 10. Past the limit, or with no recorded keyframe to come, the last
        // value is held.
        if (next < int(keys.size()) && k.time - from.time < kDemoInterpolateMax) {
            const DemoKeyframe& to = keys[size_t(next)];
            int64_t span = to.time - from.time;
            float f = float(double(k.time - from.time) / double(span ? span : 1));
            interp(from.*field, to.*field, f, k.*field);
        } else {
            copyVec3(k.*field, from.*field);
        }
    }
}

// Completes a subject's keyframes once all lines are read, so that a search can use any one of
// them without looking back. It needs them in time order.
void fillForward(DemoSubject* s) {
    std::vector<DemoKeyframe>& keys = s->keys;
    int generation = 0;
    std::shared_ptr<DemoLookData> look;
    bool haveRagdoll = false;
    int previousFirst = 0;
    for (DemoKeyframe& k : keys) {
        // Creation counts before the keyframe takes its number and removal after it, so the
        // removing keyframe still belongs to the old generation. For NEW, DEL, NEW on three
        // keyframes the numbers are 1, 1 and 3.
        if (k.flags & kDemoKeyCreated) ++generation;
        k.generation = generation;
        if (k.flags & kDemoKeyRemoved) ++generation;
        // Keyframes without a look of their own share the object of the latest one, not a copy, so
        // changing a look through one keyframe changes it for all that share it. Before the first
        // look the pointer stays null.
        if (k.look)
            look = k.look;
        else
            k.look = look;
        if (k.hasRagdoll) {
            // Differences of 32-bit counters, as the recorder's own wrap.
            k.ragdollDelta = int(uint32_t(k.ragdollFirst) -
                                 uint32_t(haveRagdoll ? previousFirst : k.ragdollSecond));
            previousFirst = k.ragdollFirst;
            haveRagdoll = true;
        }
    }
    fillBetween(keys, kDemoKeyPosition, &DemoKeyframe::position,
                [](const Vec3 from, const Vec3 to, float f, Vec3 out) {
                    for (int i = 0; i < 3; ++i)
                        out[i] = from[i] + (to[i] - from[i]) * f;
                });
    fillBetween(
        keys, kDemoKeyOrientation, &DemoKeyframe::pyr,
        [](const Vec3 from, const Vec3 to, float f, Vec3 out) { interpPYR(to, from, out, f); });
}

}  // namespace

DemoData& demoData() {
    return g_data;
}

// The slots point into objects owned by the subject list, so both must be emptied together.
// Pointers to subjects or keyframes taken before this call are invalid after it.
void demoDataClear() {
    DemoData& d = g_data;
    d.subjects.clear();
    std::fill(std::begin(d.byId), std::end(d.byId), nullptr);
    d.camera = d.dynGroups = d.sky = nullptr;
    d.playerId = 0;
    d.map[0] = '\0';
    d.timeOfDay = 0;
    d.firstTime = d.lastTime = 0;
}

// Checks the header, then calls fn for each line of at least three words with its running time and
// subject. The text is cut up in place, and the word array is reused for the next line, so fn must
// copy what it wants to keep.
bool demoForEachLine(char* text, int length, const char* name, DemoLineFn fn, void* context) {
    g_refusedHeader = false;
    if (!text || length < 0) return false;
    char* cursor = text;
    char* end = text + length;
    Line line;
    if (!nextLine(&cursor, end, &line) || line.count != 4 ||
        !nocase::equal(line.word(2), "Version") || toInt(line.word(3)) != kDemoVersion) {
        // A file of another kind or version is refused; nothing of it is played.
        errorPrintf("%s: %s", name ? name : "", kDemoBadHeader);
        g_refusedHeader = true;
        return false;
    }
    int64_t t = 1;
    while (nextLine(&cursor, end, &line)) {
        if (line.count < 3) continue;
        int subject = subjectOf(line.word(1));
        // The first word is a step from the line before, counted three times. Steps 0, 10 and 5
        // give times 1, 31 and 46, as time starts at 1. A negative step goes back. The product is
        // made in 64 bits so that a large step cannot overflow, and lines skipped as too short add
        // nothing.
        t = std::clamp<int64_t>(t + int64_t(3) * toInt(line.word(0)), -kTimeLimit, kTimeLimit);
        fn(t, subject, line.words, line.count, context);
    }
    return true;
}

// Reads a whole demo from memory: the old data is cleared, each line is applied, then every
// subject is filled forward and the time range gathered. After a refusal the data stays empty.
bool demoReadText(char* text, int length, const char* name) {
    demoDataClear();
    ReadState rs;
    bool ok = demoForEachLine(
        text, length, name,
        [](int64_t t, int subject, char* const* words, int count, void* context) {
            ReadState& rs = *static_cast<ReadState*>(context);
            Line line;
            std::copy(words, words + count, line.words);
            line.count = count;
            if (!isEntityOrSpecial(subject)) {
                readWholeDemoLine(line, subject, t);
                return;
            }
            // Only notes which entity is the player. It makes no subject and no keyframe.
            if (nocase::equal(line.word(2), "Player")) {
                g_data.playerId = subject;
                return;
            }
            // While a costume is open, a line of three words whose last is a plain number sets its
            // next scale; values past the last scale are read and dropped. The first other line
            // for a subject closes the costume, which must happen before readSubjectLine can
            // replace the look that scaleLook points to.
            if (rs.scaleLook) {
                if (line.count == 3 && digitsAndPoints(line.word(2))) {
                    if (rs.nextScale < kDemoScales)
                        rs.scaleLook->scales[rs.nextScale++] = toReal(line.word(2));
                    return;
                }
                rs.scaleLook = nullptr;
            }
            readSubjectLine(rs, line, subject, t);
        },
        &rs);
    if (!ok) return false;
    DemoData& d = g_data;
    bool any = false;
    for (auto& s : d.subjects) {
        fillForward(s.get());
        if (s->keys.empty()) continue;
        int64_t first = s->keys.front().time, last = s->keys.back().time;
        d.firstTime = any ? std::min(d.firstTime, first) : first;
        d.lastTime = any ? std::max(d.lastTime, last) : last;
        any = true;
    }
    // A demo with no subject at all is one of no length at the start of its time.
    if (!any) d.firstTime = d.lastTime = 1;
    return true;
}

bool demoReadRefusedHeader() { return g_refusedHeader; }

namespace {

// Takes over the text and frees it whether or not the read worked, so nothing kept in the demo
// data may point into it. A null text counts as a failed read.
bool readTaken(char* text, int length, const char* path) {
    if (!text) return false;
    bool ok = demoReadText(text, length, path);
    std::free(text);
    return ok;
}

}  // namespace

bool demoReadFile(const char* path) {
    // demoReadText clears the data too, but it is not reached when the file cannot be loaded.
    // Clearing here keeps the previous demo and its header flag from outliving a failed load.
    demoDataClear();
    g_refusedHeader = false;
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path, &length));
    return readTaken(text, length, path);
}

bool demoReadDiskFile(const char* path) {
    demoDataClear();
    g_refusedHeader = false;
    std::size_t length = 0;
    // The size limit keeps the length within int for the cast below. A null path is treated like a
    // file that could not be read.
    char* text = path ? fsReadRegularFile(path, std::size_t(INT_MAX - 1), &length) : nullptr;
    return readTaken(text, int(length), path);
}

// Gives the subject's state at time t, blended between two keyframes where they are close enough.
// Returns false, leaving out untouched, if there are no keyframes or t lies before the first.
bool demoFindState(DemoSubject* s, int64_t t, DemoState* out) {
    const std::vector<DemoKeyframe>& keys = s->keys;
    if (keys.empty() || t < keys.front().time) return false;
    int k = s->lastFound;
    // The search goes on from the keyframe found last time, which makes steady playback cheap. It
    // starts over when time has gone back or the stored index no longer fits the list.
    if (k < 0 || k >= int(keys.size()) || keys[size_t(k)].time > t) k = 0;
    while (k + 1 < int(keys.size()) && keys[size_t(k) + 1].time < t)
        ++k;
    s->lastFound = k;
    const DemoKeyframe& key = keys[size_t(k)];
    // Points into the subject's own list, so it is valid only until the keyframes change or the
    // data is cleared.
    out->key = &key;
    out->index = k;
    out->present = !(key.flags & kDemoKeyRemoved);
    copyVec3(out->position, key.position);
    copyVec3(out->pyr, key.pyr);
    if (k + 1 < int(keys.size())) {
        const DemoKeyframe& next = keys[size_t(k) + 1];
        int64_t gap = next.time - key.time;
        // With keyframes at 100 and 130, time 115 gives f = 0.5 if the gap is within the limit.
        // Over a longer gap, and after the last keyframe, the values copied above stand unchanged.
        if (gap >= 1 && gap <= kDemoInterpolateMax) {
            float f = float(double(t - key.time) / double(gap));
            for (int i = 0; i < 3; ++i)
                out->position[i] = key.position[i] + (next.position[i] - key.position[i]) * f;
            interpPYR(next.pyr, key.pyr, out->pyr, f);
        }
    }
    return true;
}
