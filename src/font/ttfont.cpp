/*
 * Opens font files as FreeType faces whose streams read through the file layer, and shares them by
 * name with a count of users. A load starts the library if needed, opens the file, builds the
 * stream and face, and leaves the TTFont in a cache entry until its last user unloads it. Style
 * variants go through the same cache under a derived file name. Font chains hold pointers to fonts
 * and pick one per character. One lock guards starting and stopping the library, another the
 * cache.
 */
#include "font/ttfont.h"

#include "app/cmdgamevars.h"
#include "file/file.h"
#include "file/memlog.h"
#include "graphics/gfxframe.h"
#include "graphics/macroman.h"
#include "system/strprintf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {

// FreeType allocates through these so its memory is counted with the program's own.
std::atomic<int64_t> s_ftBytes{0};

// Sits in front of each block given to FreeType, because the free callback is not told the size.
// With 8 byte sizes a request for 100 bytes takes 116 from malloc and counts as 100.
struct FtBlockHeader {
    size_t size;
    size_t pad;  // keeps the user block 16-byte aligned
};

void* ftAlloc(FT_Memory, long size) {
    auto* h = static_cast<FtBlockHeader*>(std::malloc(sizeof(FtBlockHeader) + size_t(size)));
    if (!h) return nullptr;
    h->size = size_t(size);
    s_ftBytes += size;
    return h + 1;
}

void ftFree(FT_Memory, void* block) {
    if (!block) return;
    auto* h = static_cast<FtBlockHeader*>(block) - 1;
    s_ftBytes -= int64_t(h->size);
    std::free(h);
}

// Only the difference is counted: growing from 100 to 260 adds 160. A null block acts as a fresh
// allocation. On failure the old block and its count stay as they were, which is what FreeType
// expects.
void* ftRealloc(FT_Memory, long, long newSize, void* block) {
    FtBlockHeader* h = block ? static_cast<FtBlockHeader*>(block) - 1 : nullptr;
    const int64_t old = h ? int64_t(h->size) : 0;
    auto* n = static_cast<FtBlockHeader*>(std::realloc(h, sizeof(FtBlockHeader) + size_t(newSize)));
    if (!n) return nullptr;
    n->size = size_t(newSize);
    s_ftBytes += newSize - old;
    return n + 1;
}

FT_MemoryRec_ s_ftMemory{nullptr, ftAlloc, ftFree, ftRealloc};
FT_Library s_library = nullptr;
std::mutex s_libraryLock;

// The entry owns its name and font. It stays in the list with a null font after the last user
// leaves, so a later load of that name fills it again.
struct CacheEntry {
    char* name;
    TTFont* font;
    int32_t refs;
};
// Callers hold s_cacheLock. Adding an entry may move the others, so a CacheEntry pointer must not
// be kept across a push_back.
std::vector<CacheEntry>& cache() {
    static std::vector<CacheEntry> entries;
    return entries;
}
std::mutex s_cacheLock;

// FreeType calls with count 0 to seek, where 0 means success; nothing needs doing then, because
// each read seeks to its own offset first. For a real read, a result below count tells FreeType
// that it failed.
unsigned long streamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return 0;
    auto* f = static_cast<FileWrapper*>(stream->descriptor.pointer);
    if (x_fseek(f, int64_t(offset), SEEK_SET) != 0) return 0;
    return static_cast<unsigned long>(x_fread(buffer, 1, count, f));
}

}  // namespace

void ttFontReleaseFileBuffer(TTFont* font) {
    if (!font || !font->stream || !font->stream->descriptor.pointer) return;
    fileFreeArchiveBuffer(static_cast<FileWrapper*>(font->stream->descriptor.pointer));
}

namespace {

// Clearing the pointer makes a second call harmless, which matters because both FreeType and
// ttFontFree can reach this for the same stream.
void streamClose(FT_Stream stream) {
    if (stream->descriptor.pointer) x_fclose(static_cast<FileWrapper*>(stream->descriptor.pointer));
    stream->descriptor.pointer = nullptr;
}

// Names compare without regard to case. With quickLoadFonts set, the first entry answers for every
// name once one exists, so loads and unloads of different names then count on that one entry.
CacheEntry* findEntry(const char* name) {
    auto& entries = cache();
    if (g_gameVars.quickLoadFonts && !entries.empty()) return &entries[0];
    for (auto& e : entries)
        if (strcasecmp(e.name, name) == 0) return &e;
    return nullptr;
}

}  // namespace

int ttFontStartFreeType() {
    std::lock_guard<std::mutex> hold(s_libraryLock);
    if (s_library) return 1;
    FT_Library lib = nullptr;
    if (FT_New_Library(&s_ftMemory, &lib) != 0) {
        consolePrintf("Error starting the freetype library\n");
        return 0;
    }
    // FT_New_Library starts with no modules, so without this call no font driver would be there to
    // open a face.
    FT_Add_Default_Modules(lib);
    s_library = lib;
    return 1;
}

// Fonts should be freed before this: FreeType destroys the faces still open along with the
// library, leaving their TTFont pointers dangling.
void ttFontStopFreeType() {
    std::lock_guard<std::mutex> hold(s_libraryLock);
    if (s_library) FT_Done_Library(s_library);
    s_library = nullptr;
}

int64_t ttFontFreeTypeBytes() { return s_ftBytes.load(); }

void ttFontFree(TTFont* font) {
    if (!font) return;
    if (font->face) FT_Done_Face(font->face);  // closes the stream
    else if (font->stream) streamClose(font->stream);
    // The stream record was allocated here, not by FreeType, so closing the face leaves it to be
    // freed. It must outlive the face, which uses it while closing.
    std::free(font->stream);
    std::free(font->name);
    delete font;
}

namespace {

// The font over an open file, which it takes; null (the file closed) when FreeType cannot read it.
TTFont* loadFromFile(FileWrapper* f, const char* path, const char* faceName) {
    auto* font = new TTFont;
    font->name = strdup(path);
    font->stream = static_cast<FT_StreamRec_*>(std::calloc(1, sizeof(FT_StreamRec)));
    font->stream->size = static_cast<unsigned long>(x_fsize(f));
    font->stream->descriptor.pointer = f;
    font->stream->read = streamRead;
    font->stream->close = streamClose;

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = font->stream;
    bool ok = false;
    if (!faceName) {
        ok = FT_Open_Face(s_library, &args, 0, &font->face) == 0;
        if (!ok) consolePrintf("Error loading the font '%s'\n", path);
    } else {
        // Faces that are not the one asked for are closed without closing the shared file.
        font->stream->close = nullptr;
        // Tries faces by index until the family name matches, ignoring case. The count comes from
        // the face just opened, so in a collection of 3 a mismatch at index 2 ends the search. A
        // face that cannot be opened ends it too.
        for (FT_Long index = 0;; ++index) {
            FT_Face face = nullptr;
            if (FT_Open_Face(s_library, &args, index, &face) != 0) {
                consolePrintf("Error loading the font collection '%s'\n", path);
                break;
            }
            if (face->family_name && strcasecmp(face->family_name, faceName) == 0) {
                font->face = face;
                ok = true;
                break;
            }
            const FT_Long count = face->num_faces;
            FT_Done_Face(face);
            if (index + 1 >= count) {
                consolePrintf("Error loading the font '%s' from collection '%s'\n", faceName, path);
                break;
            }
        }
    }
    // Closing is enabled again for both outcomes: a found face then closes the file when it is
    // freed.
    font->stream->close = streamClose;
    if (!ok) {
        if (font->face) FT_Done_Face(font->face);
        font->face = nullptr;
        ttFontFree(font);
        return nullptr;
    }
    // FreeType selects a Unicode map by itself when the font has one. Otherwise Apple Roman is
    // tried, and ttFontChainFindFont converts characters for it.
    if (!font->face->charmap) FT_Select_Charmap(font->face, FT_ENCODING_APPLE_ROMAN);
    return font;
}

}  // namespace

TTFont* ttFontLoadCreate(const char* path, const char* faceName) {
    memlogPrintf(nullptr, "%u: ttFontLoadCreate %s", unsigned(gfxFrameNumber()), path);
    if (!ttFontStartFreeType()) return nullptr;
    FileWrapper* f = fileOpen(path, "rb");
    return f ? loadFromFile(f, path, faceName) : nullptr;
}

TTFont* ttFontLoadDiskFile(const char* path) {
    if (!path || !*path || !ttFontStartFreeType()) return nullptr;
    FileWrapper* f = x_fopen(path, "rb");
    return f ? loadFromFile(f, path, nullptr) : nullptr;
}

// With load 0 this is a lookup that may create an empty entry and returns null if nothing is
// loaded; with load set it adds a user, to be matched by ttFontUnloadCached. Entries are keyed by
// file name alone, so faceName matters just for the call that really loads. A name without a file
// gets no entry.
TTFont* ttFontLoadCached(const char* name, int load, const char* faceName) {
    char path[1024];
    std::snprintf(path, sizeof path, "fonts/%s", name);
    if (!fileExists(path)) return nullptr;
    std::lock_guard<std::mutex> hold(s_cacheLock);
    if (load) memlogPrintf(nullptr, "%u: ttFontLoadCached %s", unsigned(gfxFrameNumber()), name);
    CacheEntry* e = findEntry(name);
    if (!e) {
        cache().push_back(CacheEntry{strdup(name), nullptr, 0});
        e = &cache().back();
    }
    if (load) {
        if (!e->font) e->font = ttFontLoadCreate(path, faceName);
        ++e->refs;
    }
    return e->font;
}

// The font is freed when its count reaches 0, so chains and other holders must have let go of it
// by then. The count does not go below 0.
void ttFontUnloadCached(const char* name) {
    std::lock_guard<std::mutex> hold(s_cacheLock);
    CacheEntry* e = findEntry(name);
    if (!e) return;
    if (e->refs > 0) --e->refs;
    if (e->refs == 0 && e->font) {
        ttFontFree(e->font);
        e->font = nullptr;
    }
}

void ttFontListCache() {
    std::lock_guard<std::mutex> hold(s_cacheLock);
    for (const auto& e : cache())
        consolePrintf("Font: %20s, refs: %d, loaded: %s\n", e.name, e.refs, e.font ? "YES" : "NO");
}

int ttFontCacheRefs(const char* name, bool* known) {
    std::lock_guard<std::mutex> hold(s_cacheLock);
    CacheEntry* e = findEntry(name);
    if (known) *known = e != nullptr;
    return e ? e->refs : 0;
}

void ttFontCacheResetForTests() {
    std::lock_guard<std::mutex> hold(s_cacheLock);
    for (auto& e : cache()) {
        ttFontFree(e.font);
        std::free(e.name);
    }
    cache().clear();
}

int32_t ttFontLoadFlags(const TTFont* font) {
    switch (font ? font->hinting : 0) {
        case 1: return FT_LOAD_DEFAULT;
        case 3: return FT_LOAD_NO_HINTING;
        default: return FT_LOAD_FORCE_AUTOHINT;
    }
}

bool ttFontUsesAppleRoman(const TTFont* font) {
    return font && font->face && font->face->charmap && font->face->charmap->encoding == FT_ENCODING_APPLE_ROMAN;
}

// The prefix is dropped because ttFontLoadCached adds "fonts/" itself. The suffix goes before the
// last dot, and a result longer than size is cut.
bool ttFontVariantName(const char* fontName, const char* suffix, char* out, int size) {
    if (strncasecmp(fontName, "fonts/", 6) == 0) fontName += 6;
    const char* dot = std::strrchr(fontName, '.');
    if (!dot) return false;
    std::snprintf(out, size_t(size), "%.*s%s%s", int(dot - fontName), fontName, suffix, dot);
    return true;
}

// The outcome is remembered, a missing file included, so later calls return at once and do not
// look for the file again. A loaded variant counts as one user in the cache.
void ttFontLoadVariant(TTFont* font, const char* suffix, uint32_t* state, TTFont** variant) {
    if (*state != kTTVariantUnknown) return;
    char name[1024];
    if (!font->name || !ttFontVariantName(font->name, suffix, name, sizeof name)) {
        *state = kTTVariantMissing;
        return;
    }
    *variant = ttFontLoadCached(name, 1, nullptr);
    *state = *variant ? kTTVariantLoaded : kTTVariantMissing;
}

TTFontChain* ttFontChainCreate() { return new TTFontChain; }
void ttFontChainDestroy(TTFontChain* chain) { delete chain; }

void ttFontChainAppend(TTFontChain* chain, TTFont* font) {
    if (font) chain->fonts.push_back(font);
}

// The first font in chain order that has the character wins; null means none does.
TTFont* ttFontChainFindFont(const TTFontChain* chain, uint32_t character) {
    if (!chain) return nullptr;
    for (TTFont* font : chain->fonts) {
        if (!font->face) continue;
        uint32_t code = character;
        if (ttFontUsesAppleRoman(font)) {
            // Zero means the character has no Mac Roman code, so this font cannot supply it.
            code = macRomanFromUnicode(character);
            if (!code) continue;
        }
        // Exclusions compare the low 16 bits of the original character, not the converted code: an
        // excluded 0x41 also rules out 0x10041.
        bool excluded = false;
        for (uint32_t x : font->excluded)
            if (uint16_t(x) == uint16_t(character)) excluded = true;
        if (excluded) continue;
        // Glyph index 0 is the font's missing-glyph image, so it counts as not found.
        if (FT_Get_Char_Index(font->face, code) != 0) return font;
    }
    return nullptr;
}
