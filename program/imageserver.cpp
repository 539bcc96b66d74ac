/*
 * Turns costume CSV files into TGA and JPEG pictures, working through a source folder and
 * mirroring its subfolders below a destination folder. After imageServerStart has accepted both
 * folders, the per-frame imageServerRun waits out the first frames, scans the source once and then
 * rescans it on a timer. A file goes from the scan through parsing into a shared costume, is
 * rendered by the portrait code or a replacement renderer, and its CSV is then deleted or moved to
 * "processed" or "failed". One Server object holds the folders, the timer, the reused costume and
 * the text pool that the costume's strings point into, so costume and pool have to be reset
 * together. The same parser and writer also serve the player's costume and the developers' costume
 * tools, where strings are interned instead of pooled.
 */
#include "program/imageserver.h"

#include "anim/enttype.h"
#include "anim/geoloader.h"
#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumedev.h"
#include "costume/npcdef.h"
#include "entity/entclient.h"
#include "entity/entseq.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "fx/fxinfo.h"
#include "graphics/atlas.h"
#include "graphics/jpegio.h"
#include "graphics/portraits.h"
#include "graphics/screenshot.h"
#include "movement/player.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "renderthread/rtqueue.h"
#include "system/image.h"
#include "system/log.h"
#include "system/osutil.h"
#include "system/timing.h"
#include "textparser/tgawrite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <strings.h>
#include <system_error>
#include <vector>

namespace {

constexpr char kLogFile[] = "image_generator";
constexpr char kSeparators[] = " \t,";
constexpr char kDefaultBackground[] = "Portrait_bkgd_contact.tga";

// State of the one server. The folders are stored resolved and without a trailing slash, which the
// prefix tests on paths rely on.
struct Server {
    bool on = false;
    std::string source, destination;
    // Calls of imageServerRun since the start, not files; it decides when the first scan happens.
    int frames = 0;
    int timer = kTimerIdNone;
    int processed = 0;
    ImageServerRenderer renderer = nullptr;
    // Created with the first file and reused for the later ones. Its part strings may point into
    // the pool below.
    Costume* costume = nullptr;
    ImageServerTextPool pool{};
    // Sizes seen at the last scan of files someone still had open: taken once they stand still.
    std::set<std::string> waiting;
};

// Built on first use and never deleted, so no destructor runs at exit while other code might still
// ask for it.
Server& S() {
    static Server* s = new Server();
    return *s;
}

// Declared apart from its body because GCC does not take the format attribute after the parameter
// list of a definition. The attribute lets the compiler check the arguments against the format.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logNamedVPrintf(kLogFile, format, args);
    va_end(args);
}

// 16 MiB. A larger file is treated like an unreadable one, which keeps a stray file from being
// pulled into memory.
constexpr int64_t kCsvMaxBytes = 16 << 20;

// The whole CSV file (a disk path) with a terminator, or null; the caller frees it.
char* readDiskFile(const char* path) {
    int64_t size = 0;
    const int fd = fioOpenRead(path, FioHint::Sequential, &size);
    if (fd < 0) return nullptr;
    // One byte more than the file for the terminator. An empty file therefore gives an empty text,
    // not null, and the parser then returns 0 because it has read no line.
    char* text = size >= 0 && size <= kCsvMaxBytes ? static_cast<char*>(std::malloc(size_t(size) + 1)) : nullptr;
    if (text && fioRead(fd, text, size_t(size)) != size) {
        std::free(text);
        text = nullptr;
    }
    fioClose(fd);
    if (text) text[size] = 0;
    return text;
}

// Copies as much of the text as fits, always ending the field.
void copyText(char* out, size_t size, const char* text) {
    // A zero size must leave here: size - 1 below would wrap around to a huge length.
    if (size == 0) return;
    const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

bool startsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// A part text of the server's file: into the pool, cut at 31 characters; interned otherwise.
const char* keepText(ImageServerTextPool* pool, const char* text) {
    // Pool slots are reused after the pool is reset, so their texts live as long as the current
    // costume; interned texts have no such limit. A full pool yields the interned "None", so the
    // caller gets a usable string in each case and frees none of them.
    if (!pool) return stringCacheAdd(text);
    if (pool->used >= kImageServerTexts) return stringCacheAdd("None");
    char* slot = pool->texts[pool->used++];
    copyText(slot, kImageServerTextSize, text);
    return slot;
}

const char* noneIfEmpty(const char* text) { return text && *text ? text : "None"; }
// The CSV writer puts a bare 0 where a text is absent, so 0 and an empty field mean the same here.
bool isZeroField(const char* text) { return !text || !*text || std::strcmp(text, "0") == 0; }

// Read in 64 bits and then cut to 32, so signed and unsigned spellings agree: the writer prints
// 0xFF0000FF as -16776961, and both that and 4278190335 come back as 0xFF0000FF.
uint32_t parseWord(const char* text) { return uint32_t(std::strtoll(text, nullptr, 10)); }

// Text that is not a number parses as 0 and so becomes 1; the renderer's divisions by the height
// depend on it not being 0.
int clampSide(long value) { return int(std::clamp<long>(value, 1, kImageServerMaxSide)); }

// OUTPUTNAME names a file beside the pictures: a path keeps only its last part.
void plainOutputName(const char* text, char* out, size_t size) {
    // Both kinds of slash count, and the later of the two wins: "a\b/c.tga" gives "c.tga". With no
    // slash both candidates are the text itself.
    const char* slash = std::strrchr(text, '/');
    const char* back = std::strrchr(text, '\\');
    const char* base = std::max(slash ? slash + 1 : text, back ? back + 1 : text);
    copyText(out, size, gfxSafeFileName(base, "").c_str());
}

// One "PARAMS:" line; 1 when a COSTUMENAME replaced the costume.
int readParams(char** words, int count, Costume* costume, ImageServerParams* params, const char* path, int line) {
    // A caller that wants only the costume passes no params. The picture settings then land in
    // this throwaway object, while COSTUMENAME still takes effect.
    ImageServerParams ignored;
    ImageServerParams* p = params ? params : &ignored;
    // Word 0 is "PARAMS:" itself.
    for (int i = 1; i < count; ++i) {
        const char* item = words[i];
        if (startsWithNoCase(item, "X=")) {
            p->width = clampSide(std::strtol(item + 2, nullptr, 10));
        } else if (startsWithNoCase(item, "Y=")) {
            p->height = clampSide(std::strtol(item + 2, nullptr, 10));
        } else if (startsWithNoCase(item, "BGTEXTURE=")) {
            copyText(p->bgTexture, sizeof p->bgTexture, item + 10);
        } else if (startsWithNoCase(item, "BGCOLOR=0x")) {
            // Has to be tested before plain "BGCOLOR=", which matches the same word and would read
            // "0xFF" as decimal 0.
            p->bgColor = uint32_t(std::strtoul(item + 10, nullptr, 16));
        } else if (startsWithNoCase(item, "BGCOLOR=")) {
            p->bgColor = uint32_t(std::strtoul(item + 8, nullptr, 10));
        } else if (startsWithNoCase(item, "HEADSHOT")) {
            // The word's presence is the setting; text behind it is not looked at. DELETECSV works
            // the same way.
            p->headshot = 1;
        } else if (startsWithNoCase(item, "DELETECSV")) {
            p->deleteCsv = 1;
        } else if (startsWithNoCase(item, "OUTPUTNAME=")) {
            plainOutputName(item + 11, p->outputName, sizeof p->outputName);
        } else if (startsWithNoCase(item, "CAPTION=")) {
            // The caption is the word after "CAPTION=", and ++i consumes it so that the loop does
            // not take it for a parameter.
            if (i + 1 < count) copyText(p->caption, sizeof p->caption, words[++i]);
        } else if (startsWithNoCase(item, "COSTUMENAME=")) {
            const NPCDef* def = npcFindByName(item + 12, nullptr);
            if (def && eaSize(&def->costumes) > 0 && def->costumes[0]) {
                // The NPC definition is shared data, so a clone is used. Contents are swapped
                // rather than pointers because the caller keeps its own Costume pointer; the old
                // contents go away with the clone.
                Costume* copy = costume_Clone(def->costumes[0]);
                std::swap(*costume, *copy);
                costume_Destroy(copy);
                // Ends the whole parse, not just this line: later words and later lines are not
                // read, so other settings have to stand before COSTUMENAME. A name without a
                // costume falls through to the next word.
                return 1;
            }
        } else {
            conPrintf("Invalid PARAMS specified: %s; expected X=, Y=, BGTEXTURE=, BGCOLOR=, or OUTPUTNAME=\n", item);
            logLine("Invalid PARAMS specified: '%s', line %d - expected X=, Y=, BGTEXTURE=, BGCOLOR=, or OUTPUTNAME=\n",
                    path, line);
        }
    }
    return 0;
}

void tooManyParts(int limit, const char* path, int line) {
    conPrintf("\nWarning, found more than %d costume parts, ignoring last ones\n", limit);
    logLine("'%s' line %d: Found too many costume parts - abandoning\n", path, line);
}

// Fills one part from a line whose word count the caller has already checked. Counted from the
// geometry, the words are: 0 to 3 geometry, two textures and name, 4 and 5 colors, 6 body type, 7
// skin, from 8 the scales, 38 effect, 39 and 40 its colors, 41 region, 42 body set.
// imageServerCsvText writes the same order behind an index, so the two must change together.
void fillPart(ImageServerTextPool* pool, Costume* c, int index, char** f, bool withIndex) {
    CostumePart* part = c->parts[index];
    char** w = withIndex ? f + 1 : f;  // w[0] is the geometry
    part->geometry = keepText(pool, noneIfEmpty(w[0]));
    part->texture1 = keepText(pool, noneIfEmpty(w[1]));
    part->texture2 = keepText(pool, noneIfEmpty(w[2]));
    // Only a part that already has a name gets a new one; the server's zeroed parts stay unnamed.
    // A line with an index takes the name from the body part table and ignores the name it
    // carries.
    if (part->name) {
        if (withIndex) {
            const BodyPart* bp = bodyPartAt(index);
            if (bp && bp->name) part->name = keepText(pool, bp->name);
        } else {
            part->name = keepText(pool, noneIfEmpty(w[3]));
        }
    }
    part->color[0] = parseWord(w[4]);
    part->color[1] = parseWord(w[5]);
    const int bodyType = int(std::strtol(w[6], nullptr, 10));
    // Body type, skin and scales belong to the whole costume, yet every line repeats them, so the
    // last line read decides. Body types other than 0, 1 and 4 become 0.
    c->bodyType = bodyType == 0 || bodyType == 1 || bodyType == 4 ? bodyType : 0;
    c->skinColor = parseWord(w[7]);
    for (int s = 0; s < kCostumeScaleCount; ++s) c->scales[s] = float(std::strtod(w[8 + s], nullptr));
    const char* fx = w[38];
    part->fx = keepText(pool, isZeroField(fx) ? "None" : fx);
    part->color[2] = parseWord(w[39]);
    part->color[3] = parseWord(w[40]);
    if (isZeroField(w[41])) {
        part->regionName = nullptr;
    } else {
        char region[256];
        copyText(region, sizeof region, w[41]);
        // Undoes the writer's replacement of the first space: "Upper_Body" becomes "Upper Body".
        // Later underscores stay.
        if (char* u = std::strchr(region, '_')) *u = ' ';
        part->regionName = keepText(pool, region);
    }
    part->bodySetName = isZeroField(w[42]) ? nullptr : keepText(pool, w[42]);
}

void emptyCostume(Costume* c, ImageServerTextPool* pool) {
    // Parts are wiped without freeing their strings, which belong to the pool or the string cache.
    // The array is then grown to the full part count, so that an index below it has a part to
    // write to.
    for (int i = 0; i < eaSize(&c->parts); ++i) std::memset(c->parts[i], 0, sizeof(CostumePart));
    while (eaSize(&c->parts) < kImageServerParts) eaPush(&c->parts, static_cast<CostumePart*>(std::calloc(1, sizeof(CostumePart))));
    c->bodyType = 0;
    c->skinColor = 0;
    for (float& s : c->scales) s = 0;
    c->numParts = bodyPartCount();
    // Slots may be handed out again because no part points into the pool any more after the wipe
    // above.
    if (pool) pool->used = 0;
}

bool endsWithNoCase(const char* text, const char* ending) {
    const size_t n = std::strlen(text), m = std::strlen(ending);
    return n >= m && strcasecmp(text + n - m, ending) == 0;
}

// "/out/a/b.tga" with "c.tga" gives "/out/a/c.tga"; a path without a slash gives "./c.tga".
std::string besidePath(const char* outputPath, const char* name) {
    std::string folder = outputPath;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    return folder + "/" + name;
}

bool writeTgaFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    // Encoded in memory first, so a failed encoding returns before anything on disk is touched.
    if (tgaWrite(3, width, rgba, kTgaMemoryTarget, height) != TGA_WRITE_OK) return false;
    size_t size = 0;
    const unsigned char* image = tgaMemoryImage(&size);
    makeDirectoriesForFile(path.c_str());
    return image && fileWriteReplacing(path.c_str(), image, size);
}

// True if an effect is shown at full health, that is, if a range containing 1 has at least one
// effect: 0.75 to 1 counts, 0 to 0.5 does not.
bool fullHealthFx(const EntType* type) {
    for (int i = 0; i < eaSize(&type->healthFx); ++i) {
        const HealthFx* h = type->healthFx[i];
        if (h && h->range[0] <= 1 && h->range[1] >= 1 && eaSize(&h->oneShotFx) + eaSize(&h->continuingFx) > 0)
            return true;
    }
    return false;
}

// The image renderer of the portraits: the costume's entity framed at the hips (full body) or
// the head, drawn twice so that the second pass has every texture the first one loaded.
uint8_t* renderCostume(Costume* costume, const ImageServerParams* p) {
    Entity* e = portraitHooks().makeEntity ? portraitHooks().makeEntity(costume) : nullptr;
    if (!e) return nullptr;
    // Values for a headshot; a full body replaces the height, the distance and the bone below.
    Vec3 offset = {-0.05f, 0, 15};
    int bone = kBoneHead;
    if (!p->headshot) {
        offset[1] = -0.7f;
        // The distance shrinks as the picture gets taller: twice the height halves it.
        offset[2] = kImageServerFullBodyDistance / float(p->height);
        bone = kBoneHips;
        const EntType* type = e->seq ? e->seq->type : nullptr;
        if (type && type->name && strcasecmp(type->name, "fem") == 0) offset[2] *= kImageServerFemScale;
        // Objects drawn from library pieces or health effects are framed on their capsule.
        if (type && ((type->flags & kEntTypeUseDynamicLibraryPiece) || fullHealthFx(type))) {
            entCapsuleMiddle(e->seq, e->mat, offset);
            offset[2] += kImageServerFullBodyDistance / float(p->height);
        }
    }
    rdrQueueFlush();
    AtlasTex* background = atlasLoadTextureEx(p->bgTexture, 0);
    uint8_t* pixels = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        // A fresh copy for each pass, so a change made to it during the first rendering cannot
        // shift the second.
        Vec3 o = {offset[0], offset[1], offset[2]};
        // Drops the first pass's picture; on the first round the pointer is null, which free
        // accepts.
        std::free(pixels);
        pixels = e->seq ? seqRenderImage(e->seq, o, p->width, p->height, bone, background, p->bgColor, p->caption)
                        : nullptr;
    }
    rdrQueueFlush();
    // An entity made by the hook goes back through the matching hook, and only after the queue
    // flush above.
    if (portraitHooks().freeEntity) portraitHooks().freeEntity(e);
    else entFree(e);
    return pixels;
}

std::string lowerText(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "processed/<first letter>/<name>" (or "failed/..."), below the source folder; only the parts
// made here are in lower case.
std::string movedPath(const std::string& source, const char* name, bool ok) {
    // Subfolders of the name are dropped. With source "/in", "sub/Hero.csv" that succeeded goes to
    // "/in/processed/h/hero.csv"; a name starting with a digit goes to "misc".
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const unsigned char first = static_cast<unsigned char>(base[0]);
    const std::string bucket = std::isalpha(first) ? std::string(1, char(std::tolower(first))) : "misc";
    return source + "/" + (ok ? "processed" : "failed") + "/" + bucket + "/" + lowerText(base);
}

bool ready(const std::string& path) {
    bool missing = false;
    return fioCanReadExclusively(path.c_str(), &missing);
}

void handleFile(const char* name) {
    // Looks at the whole relative path, so such folders are skipped at any depth, while scanSource
    // prunes them only at the top level.
    if (std::strstr(name, "failed/") || std::strstr(name, "processed/")) return;
    Server& s = S();
    const std::string full = s.source + "/" + name;
    // A file someone still writes is taken at a later scan, once it was closed.
    if (!ready(full)) {
        // The file stays in place and the next scan finds it again by itself; this set does not
        // drive the retry.
        s.waiting.insert(full);
        return;
    }
    s.waiting.erase(full);
    std::string out;
    if (!imageServerOutputPath(s.source.c_str(), full.c_str(), s.destination.c_str(), &out)) return;
    imageServerProcessFile(name, full.c_str(), out.c_str());
    // Failed files count too. Geometry piles up as costumes vary, so it is dropped every so many
    // files, and the effects' geometry is then loaded again.
    if (++s.processed % kImageServerFreeGeometryEvery == 0) {
        geoFreeAll(~0);
        fxPreloadGeometry();
    }
    // Restarted after each file, so the rescan interval counts from the end of the work.
    if (s.timer != kTimerIdNone) timerStart(s.timer);
}

// Every ".csv" below the source, the "processed" and "failed" folders and symbolic links left
// alone.
void scanSource() {
    namespace fs = std::filesystem;
    // The error-code overloads keep a folder that vanishes or cannot be read from throwing. An
    // error ends the walk, and the names found so far are still handled.
    std::error_code ec;
    const fs::path root(S().source);
    // Names are collected first because handling a file moves or deletes it, which must not happen
    // in the tree while the iterator walks it.
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Does not follow links, so a link is recognized as one instead of as its target.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        const std::string rel = it->path().lexically_relative(root).generic_string();
        if (fs::is_symlink(st)) {
            if (fs::is_directory(it->status(ec))) it.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(st)) {
            if (it.depth() == 0 && (rel == "processed" || rel == "failed")) it.disable_recursion_pending();
            continue;
        }
        if (fs::is_regular_file(st) && endsWithNoCase(rel.c_str(), ".csv")) names.push_back(rel);
    }
    // Directory order is unspecified; sorting makes the processing order repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) handleFile(n.c_str());
}

// Fails for an empty path and for anything that is not an existing folder. Trailing slashes are
// cut from the result, except for the root itself.
bool resolveFolder(const char* path, std::string* out) {
    char buf[4096];
    if (!path || !*path || !fsPhysicalPath(path, true, buf, sizeof buf)) return false;
    FsInfo info{};
    if (!fsStat(buf, &info) || !info.isDirectory) return false;
    *out = buf;
    while (out->size() > 1 && out->back() == '/') out->pop_back();
    return true;
}

bool inside(const std::string& folder, const std::string& other) {
    // The slash after the prefix is what counts: "/pics" contains "/pics/out" but not "/pics2". A
    // folder also contains itself.
    return folder == other || (other.size() > folder.size() && other.compare(0, folder.size(), folder) == 0 &&
                               other[folder.size()] == '/');
}

}  // namespace

void imageServerParamsDefaults(ImageServerParams* p) {
    // Zeroing also sets the defaults not named below: no headshot, the CSV kept, no caption and no
    // output name.
    std::memset(p, 0, sizeof *p);
    p->width = 256;
    p->height = 512;
    p->bgColor = 0xFFFFFF;
    copyText(p->bgTexture, sizeof p->bgTexture, kDefaultBackground);
}

// Returns 0 on failure and a positive number on success: 1 when COSTUMENAME or surplus parts ended
// the reading early, otherwise the count of lines, blank and comment lines included. A pool marks
// the server's use, which demands an index on each part line; without one both layouts pass. Parts
// filled before a bad line stay changed, so a caller that must keep its costume passes a copy.
int imageServerParseParams(ImageServerTextPool* pool, Costume* costume, ImageServerParams* params, const char* path) {
    if (!costume || !path) return 0;
    char* text = readDiskFile(path);
    if (!text) return 0;
    if (params) imageServerParamsDefaults(params);
    costume->numParts = bodyPartCount();
    const bool server = pool != nullptr;
    // While result is -1 reading goes on; 0 or 1 stops the loop and becomes the return value.
    int lines = 0, running = 0, result = -1;
    char* words[kTokenizeNextLineMaxWords];
    for (char* line = text; line && *line && result < 0;) {
        char* rest = nullptr;
        // The words point into the text buffer, so what the costume keeps has to be copied or
        // interned before the buffer is freed.
        const int count = tokenizeNextLine(line, words, &rest, kSeparators, kSeparators);
        line = rest;
        ++lines;
        // The count is tested first because a blank line has no word 0 to look at.
        if (count == 0 || words[0][0] == '#' || words[0][0] == ';' || std::strncmp(words[0], "//", 2) == 0) continue;
        if (strcasecmp(words[0], "PARAMS:") == 0) {
            if (readParams(words, count, costume, params, path, lines)) result = 1;
            continue;
        }
        if (count != kImageServerFields && (count != kImageServerFieldsNoIndex || server)) {
            conPrintf("Invalid line in .csv file, found %d arguments, expected %d or %d\n", count,
                      kImageServerFieldsNoIndex, kImageServerFields);
            logLine("'%s' line %d: Found %d arguments, expected %d - abandoning\n", path, lines, count,
                    kImageServerFields);
            result = 0;
            break;
        }
        const bool withIndex = count == kImageServerFields;
        // Lines without an index number themselves from 0, and only such lines advance the
        // counter.
        const int index = withIndex ? int(std::strtol(words[0], nullptr, 10)) : running++;
        if (index < 0) {
            conPrintf("Invalid line in .csv file, part index %d\n", index);
            logLine("'%s' line %d: Negative part index %d - abandoning\n", path, lines, index);
            result = 0;
            break;
        }
        if (index >= kImageServerParts) {
            tooManyParts(kImageServerParts, path, lines);
            // Surplus parts are no failure: the parts read so far make the costume.
            result = 1;
            break;
        }
        // The costume may use fewer parts than its array holds, or the reverse; the smaller number
        // bounds the index. With 28 used and 30 allocated, index 28 is already too high.
        const int limit = std::min(costume->numParts, eaSize(&costume->parts));
        if (index >= limit) {
            tooManyParts(limit, path, lines);
            result = 1;
            break;
        }
        fillPart(pool, costume, index, words, withIndex);
    }
    std::free(text);
    return result >= 0 ? result : lines;
}

// One line per part that has geometry. Skipped parts leave gaps in the index, so parts 0 and 2 are
// written as 0 and 2 and return to their places when read. A null costume gives an empty text.
std::string imageServerCsvText(const Costume* c) {
    std::string out;
    char buf[256];
    for (int i = 0; c && i < eaSize(&c->parts); ++i) {
        const CostumePart* part = c->parts[i];
        if (!part || !part->geometry) continue;
        std::snprintf(buf, sizeof buf, "%d,\"%s\",\"%s\",\"%s\",\"%s\",%d,%d,%d,%d", i, noneIfEmpty(part->geometry),
                      noneIfEmpty(part->texture1), noneIfEmpty(part->texture2), noneIfEmpty(part->name),
                      int32_t(part->color[0]), int32_t(part->color[1]), c->bodyType, int32_t(c->skinColor));
        out += buf;
        for (float s : c->scales) {
            std::snprintf(buf, sizeof buf, ",%f", double(s));
            out += buf;
        }
        if (part->fx && !costume_IsNone(part->fx)) {
            std::snprintf(buf, sizeof buf, ",\"%s\",%d,%d", part->fx, int32_t(part->color[2]), int32_t(part->color[3]));
        } else {
            // Three zeros hold the places of the effect and its two colors; the reader accepts a
            // line only with the exact field count.
            std::snprintf(buf, sizeof buf, ",0,0,0");
        }
        out += buf;
        if (part->regionName && *part->regionName) {
            std::string region = part->regionName;
            // The reader turns the first underscore back into a space.
            if (size_t b = region.find(' '); b != std::string::npos) region[b] = '_';
            std::snprintf(buf, sizeof buf, ",\"%s\",\"%s\"\n", region.c_str(), noneIfEmpty(part->bodySetName));
        } else {
            std::snprintf(buf, sizeof buf, ",0,0\n");
        }
        out += buf;
    }
    return out;
}

// Returns 1 on success and 0 on failure, a null path included.
int imageServerWriteCsv(const Costume* costume, const char* path) {
    const std::string text = imageServerCsvText(costume);
    if (!path || !fileWriteReplacing(path, text.data(), text.size())) {
        conPrintf("*** Error: Unable to open file '%s'\n", path ? path : "");
        logLine("Could not create output file '%s'\n", path ? path : "");
        return 0;
    }
    return 1;
}

// Maps a CSV below the source to the same place below the destination: with "/in" and "/out",
// "/in/a/b.csv" becomes "/out/a/b.tga", or ".jpg" when TGA output is off. It also creates the
// folders needed.
bool imageServerOutputPath(const char* source, const char* csvPath, const char* destination, std::string* out) {
    auto forward = [](const char* p) {
        std::string s = p ? p : "";
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    };
    std::string src = forward(source), csv = forward(csvPath), dst = forward(destination);
    if (!src.empty() && src.back() == '/') src.pop_back();
    if (!dst.empty() && dst.back() == '/') dst.pop_back();
    // Five more characters are the least that fits: the slash and a four-character extension. The
    // check also keeps the size() - 4 below from going under zero. That the ending is ".csv" is
    // left to the caller.
    if (csv.size() < src.size() + 5 || csv.compare(0, src.size(), src) != 0 || csv[src.size()] != '/') return false;
    std::string below = csv.substr(src.size());
    below.replace(below.size() - 4, 4, g_gameVars.notga ? ".jpg" : ".tga");
    *out = dst + below;
    makeDirectoriesForFile(out->c_str());
    return true;
}

bool imageServerMakeImage(Costume* costume, const ImageServerParams* p, const char* outputPath) {
    Server& s = S();
    // A replacement renderer must return malloc'd pixels of four bytes each, or null: they are
    // released with std::free here.
    uint8_t* pixels = s.renderer ? s.renderer(costume, p) : renderCostume(costume, p);
    if (!pixels) {
        conPrintf("No picture could be made of the costume\n");
        return false;
    }
    // Flipped in place, so both formats get the same row order.
    imageFlipRows(pixels, p->width, p->height, 4);
    bool ok = true;
    std::string path = outputPath;
    if (!g_gameVars.notga) {
        // The output name applies to the format whose extension it has: "x.tga" renames the TGA,
        // while the JPEG keeps the name of the CSV.
        const bool named = endsWithNoCase(p->outputName, ".tga");
        const std::string target = named ? besidePath(outputPath, p->outputName) : path;
        if (!writeTgaFile(target, pixels, p->width, p->height)) {
            conPrintf("Could not write '%s'\n", target.c_str());
            // The JPEG is still tried after a failed TGA; a failure of either makes the result
            // false.
            ok = false;
        }
    }
    if (!g_gameVars.nojpg) {
        const size_t dot = path.rfind('.');
        std::string jpg = (dot == std::string::npos ? path : path.substr(0, dot)) + ".jpg";
        if (endsWithNoCase(p->outputName, ".jpg")) jpg = besidePath(outputPath, p->outputName);
        if (!jpegWriteRgba(jpg.c_str(), pixels, p->width, p->height, nullptr, 0)) ok = false;
    }
    std::free(pixels);
    return ok;
}

// Makes the pictures of one CSV and then puts the CSV away. The name has to be the tail of
// fullPath, since the source folder may be worked out from it.
bool imageServerProcessFile(const char* name, const char* fullPath, const char* outputPath) {
    Server& s = S();
    ImageServerParams params;
    imageServerParamsDefaults(&params);
    conPrintf("Processing %s into %s... ", fullPath, outputPath);
    logLine("Reading costume file '%s'\n", fullPath);
    if (!s.costume) s.costume = costume_Create(kImageServerParts);
    // Has to come before parsing: it clears the last file's parts and frees the pool slots they
    // used.
    emptyCostume(s.costume, &s.pool);
    mainUpdateFrameTime();
    bool ok = imageServerParseParams(&s.pool, s.costume, &params, fullPath) > 0;
    if (ok) {
        conPrintf("Successfully read %d body parts\n", s.costume->numParts);
        logLine("Succeeded - writing image file '%s'\n", outputPath);
        ok = imageServerMakeImage(s.costume, &params, outputPath);
        if (!ok) logLine("Failed - the image could not be written\n");
    } else {
        logLine("Failed - no image written\n");
        conPrintf("Failed to parse costume\n");
    }
    // The CSV goes only once its pictures exist; a failed one is kept in "failed".
    if (ok && params.deleteCsv) {
        std::remove(fullPath);
    } else {
        const std::string full = fullPath;
        // Without a started server the source folder is found by cutting the name and its slash:
        // "/in/a/b.csv" with "a/b.csv" keeps 11 - 7 - 1 = 3 characters, "/in".
        const size_t cut = full.size() > std::strlen(name) ? full.size() - std::strlen(name) - 1 : 0;
        const std::string target = movedPath(s.source.empty() ? full.substr(0, cut) : s.source, name, ok);
        makeDirectoriesForFile(target.c_str());
        if (fileMoveCmd(fullPath, target.c_str()) != 0) conPrintf("Could not move '%s' to '%s'\n", fullPath, target.c_str());
    }
    return ok;
}

// Only checks and records the folders; the scanning starts later in imageServerRun.
bool imageServerStart(const char* source, const char* destination) {
    std::string src, dst;
    if (!resolveFolder(source, &src) || !resolveFolder(destination, &dst)) {
        conPrintf("imageServer: both folders must exist ('%s', '%s')\n", source ? source : "", destination ? destination : "");
        return false;
    }
    // Refuses equal folders as well, so pictures are not written into the tree being scanned, nor
    // CSVs moved about in the output.
    if (inside(src, dst) || inside(dst, src)) {
        conPrintf("imageServer: the source and destination folders may not contain each other\n");
        return false;
    }
    Server& s = S();
    s.source = src;
    s.destination = dst;
    s.on = true;
    s.frames = 0;
    return true;
}

bool imageServerRunning() { return S().on; }

void imageServerRun() {
    Server& s = S();
    if (!s.on) return;
    // The first calls only count, which gives the rest of the program some frames before the first
    // costume is drawn.
    if (++s.frames < kImageServerStartFrame) return;
    if (s.frames == kImageServerStartFrame) {
        conPrintf("###Image Server Mode! Taking Costumes from %s and putting them in %s\n", s.source.c_str(),
                  s.destination.c_str());
        const std::string dashes(41, '-');
        logLine("%s\n", dashes.c_str());
        logLine("Character image server started\n");
        logLine("%s\n", dashes.c_str());
        logLine("Costume source file directory: '%s'\n", s.source.c_str());
        logLine("Image destination file directory: '%s'\n", s.destination.c_str());
        // Allocated before the scan because handleFile restarts it after each file.
        if (s.timer == kTimerIdNone) s.timer = timerAlloc(__FILE__, __LINE__);
        scanSource();
        conPrintf("###Image Server Mode! Now monitoring for .csv files in %s\n", s.source.c_str());
        if (s.timer != kTimerIdNone) timerStart(s.timer);
    }
    if (s.timer != kTimerIdNone && timerElapsed(s.timer) > kImageServerRescanSeconds) {
        scanSource();
        // Restarted after the scan, so a scan that found nothing also begins a new interval.
        timerStart(s.timer);
    }
}

// Null brings back the built-in portrait rendering.
void imageServerSetRenderer(ImageServerRenderer renderer) { S().renderer = renderer; }
int imageServerFilesProcessed() { return S().processed; }

// Ends the scanning and resets the counters. The folders, the costume and the renderer stay, and a
// new start allocates another timer.
void imageServerStop() {
    Server& s = S();
    s.on = false;
    s.frames = 0;
    s.processed = 0;
    s.waiting.clear();
    if (s.timer != kTimerIdNone) timerFree(s.timer);
    s.timer = kTimerIdNone;
}

// Saves the player's current costume to a CSV or loads it from one.
void imageServerCostumeCsv(const char* file, bool load) {
    Entity* player = playerPtr();
    if (!player || !file) return;
    Costume* costume = entCurrentCostume(player);
    if (!load) {
        if (costume) imageServerWriteCsv(costume, file);
        return;
    }
    if (!costume) return;
    // Read into a copy: a file that fails leaves the player's costume as it was.
    Costume* loaded = costume_Clone(costume);
    // No pool, so the strings are interned and stay valid in the player's costume after this call.
    // No params either, since no picture is made.
    if (imageServerParseParams(nullptr, loaded, nullptr, file) > 0) {
        // The swap gives the player the new contents under the same pointer, and the copy, now
        // holding the old ones, is destroyed below.
        std::swap(*costume, *loaded);
        costume_Apply(player);
    }
    costume_Destroy(loaded);
}

// Each table of services is fetched, extended and set again, so entries installed by others
// survive.
void imageServerInstall() {
    DevCmdServices dev = devCmdServices();
    dev.imageServer = [](const char* source, const char* destination) { imageServerStart(source, destination); };
    dev.costumeCsv = &imageServerCostumeCsv;
    devCmdSetServices(dev);

    GraphicsServices g = svcGraphics();
    // This entry is what gives the server its per-frame call.
    g.imageServerRun = &imageServerRun;
    svcSetGraphics(g);

    ShellServices shell = svcShell();
    shell.imageServerRunning = &imageServerRunning;
    svcSetShell(shell);

    // The developers' "costume_save" and "costume_load" use the same costume files.
    CostumeDevHooks tools = costumeDevHooks();
    // Success is any positive result, since the parser returns a line count.
    tools.readImageToolCostume = [](const char* path, Costume* into) {
        return imageServerParseParams(nullptr, into, nullptr, path) > 0;
    };
    tools.writeImageToolCostume = [](const char* path, const Costume* costume) {
        return imageServerWriteCsv(costume, path) == 1;
    };
    costumeDevSetHooks(tools);
}
