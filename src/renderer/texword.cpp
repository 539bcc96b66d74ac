// Text-on-texture layouts: parse tables, loading with its name index, repair, lookup, the locale
// and the layouts' message store.
#include "renderer/texword.h"

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/language/locale.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "core/sharedmem.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "renderer/texlib.h"
#include "renderer/texwords.h"
#include "system/cpuinfo.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Reads layout files into one list of layer trees, repairs them and gives each a name key, so that
// a texture can be matched to the layout that draws its words. Selecting a locale drives the rest:
// texWordsSetLocale() picks the folder names, texWordsLoad() fills the list from the cache or the
// text files and builds the index, and a last pass stores the layout found for each texture in its
// header. The parse tables describe the structures for reading and for writing alike. All state
// sits in one Layouts object without a lock of its own, and loading must be enabled before a
// locale takes effect.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kInts = TOK_INT | EARRAY;
constexpr char kBinName[] = "texWords.bin";

// Maps the words a layout file uses to the enumeration's integers. The first entry opens integer
// rows and the last ends the table, so a new word belongs between them.
constexpr StaticDefine kLayerTypes[] = {staticDefineIntRows(),         staticDefineInt("None", kTwLayerNone),
                                        staticDefineInt("BaseImage", kTwLayerBaseImage),
                                        staticDefineInt("Text", kTwLayerText),
                                        staticDefineInt("Image", kTwLayerImage), staticDefineEnd()};
constexpr StaticDefine kStretches[] = {staticDefineIntRows(), staticDefineInt("None", kTwStretchNone),
                                       staticDefineInt("Full", kTwStretchFull), staticDefineInt("Tile", kTwStretchTile),
                                       staticDefineEnd()};
constexpr StaticDefine kBlends[] = {staticDefineIntRows(),
                                    staticDefineInt("Overlay", kTwBlendOverlay),
                                    staticDefineInt("Multiply", kTwBlendMultiply),
                                    staticDefineInt("Add", kTwBlendAdd),
                                    staticDefineInt("Subtract", kTwBlendSubtract),
                                    staticDefineInt("Replace", kTwBlendReplace),
                                    staticDefineEnd()};
constexpr StaticDefine kFilterTypes[] = {staticDefineIntRows(),
                                         staticDefineInt("None", kTwFilterNone),
                                         staticDefineInt("Blur", kTwFilterBlur),
                                         staticDefineInt("DropShadow", kTwFilterDropShadow),
                                         staticDefineInt("Desaturate", kTwFilterDesaturate),
                                         staticDefineEnd()};
// The parameter names a text layer may hold; the compositor matches them by text.
constexpr const char* kBlendNames[] = {"Overlay", "Multiply", "Add", "Subtract", "Replace"};

}  // namespace

#define TF(name, type, field, param, sub) {name, type, uint32_t(offsetof(TexWordFont, field)), param, sub, 0}
// The fourth column depends on the row's type: a default for a plain number (Size starts at 16),
// the element count for a fixed array (DropShadow has 2 bytes).
const ParseTableRow ParseTexWordFont[] = {
    TF("Name", kText, face, 0, nullptr),
    TF("Size", TOK_INT, size, 16, nullptr),
    TF("Italic", TOK_BOOLFLAG, italic, 0, nullptr),
    TF("Bold", TOK_BOOLFLAG, bold, 0, nullptr),
    TF("Outline", TOK_U8, outline, 0, nullptr),
    TF("DropShadow", TOK_U8 | FIXED_ARRAY, drop, 2, nullptr),
    {"EndFont", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef TF

#define FL(name, type, field, param, sub) {name, type, uint32_t(offsetof(TexWordFilter, field)), param, sub, 0}
const ParseTableRow ParseTexWordFilter[] = {
    FL("Type", TOK_INT, type, kTwFilterNone, kFilterTypes),
    FL("Magnitude", TOK_INT, magnitude, 1, nullptr),
    FL("Percent", TOK_F32, percent, 1, nullptr),
    FL("Color", kInts, color, 0, nullptr),
    FL("Offset", TOK_INT | FIXED_ARRAY, offset, 2, nullptr),
    FL("Spread", TOK_F32, spread, 0, nullptr),
    FL("Blend", TOK_INT, blend, kTwBlendOverlay, kBlends),
    {"EndFilter", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef FL

#define LY(name, type, field, param, sub) {name, type, uint32_t(offsetof(TexWordLayer, field)), param, sub, 0}
// The SubLayer row points back to this same table, so sublayers parse like layers, to any depth,
// and both end words are accepted at each level. The loaded field has no row, which keeps the
// run-time texture pointer out of the text files and the cache.
const ParseTableRow ParseTexWordLayer[] = {
    LY("Name", kText, name, 0, nullptr),
    LY("Type", TOK_INT, type, kTwLayerNone, kLayerTypes),
    LY("Stretch", TOK_INT, stretch, kTwStretchNone, kStretches),
    LY("Text", kText, text, 0, nullptr),
    LY("Pos", TOK_F32 | FIXED_ARRAY, pos, 2, nullptr),
    LY("Size", TOK_F32 | FIXED_ARRAY, size, 2, nullptr),
    LY("Rot", TOK_F32, rot, 0, nullptr),
    LY("Color", kInts, color, 0, nullptr),
    LY("Color0", kInts, color0, 0, nullptr),
    LY("Color1", kInts, color1, 0, nullptr),
    LY("Color2", kInts, color2, 0, nullptr),
    LY("Color3", kInts, color3, 0, nullptr),
    LY("Image", kText, image, 0, nullptr),
    LY("Hidden", TOK_BOOLFLAG, hidden, 0, nullptr),
    {"Font", TOK_EMBEDDEDSTRUCT, uint32_t(offsetof(TexWordLayer, font)), sizeof(TexWordFont), ParseTexWordFont, 0},
    {"Filter", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, uint32_t(offsetof(TexWordLayer, filters)), sizeof(TexWordFilter),
     ParseTexWordFilter, 0},
    {"SubLayer", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, uint32_t(offsetof(TexWordLayer, sublayers)),
     sizeof(TexWordLayer), ParseTexWordLayer, 0},
    LY("SubBlend", TOK_INT, subBlend, kTwBlendOverlay, kBlends),
    LY("SubBlendWeight", TOK_F32, subBlendWeight, 1, nullptr),
    {"EndLayer", TOK_END, 0, 0, nullptr, 0},
    {"EndSubLayer", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef LY

// Name is filled with the path of the file being read, not from a word in the block. Index keys,
// locale folders and the base texture's name are all derived from it.
const ParseTableRow ParseTexWord[] = {
    {"Name", TOK_CURRENTFILE_X | INDIRECT, uint32_t(offsetof(TexWord, name)), 0, nullptr, 0},
    {"Size", TOK_INT | FIXED_ARRAY, uint32_t(offsetof(TexWord, size)), 2, nullptr, 0},
    {"Layer", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, uint32_t(offsetof(TexWord, layers)), sizeof(TexWordLayer),
     ParseTexWordLayer, 0},
    {"TexWord", TOK_IGNORE, 0, 0, nullptr, 0},
    {"EndTexWord", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseTexWordList[] = {
    {"TexWord", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, uint32_t(offsetof(TexWordList, texWords)), sizeof(TexWord),
     ParseTexWord, 0},
    {},
};

namespace {

struct Layouts {
    TexWordList list{};
    StashTable index = nullptr;
    bool enabled = false;
    // Folder name below "texts/" whose layouts are indexed without a suffix.
    char locale[256] = "";
    // Either empty or "UK": a further folder whose layouts replace those of the locale.
    char second[8] = "";
    // A locale asked for before loading was enabled; when set, it wins over the argument of the
    // next texWordsSetLocale().
    char pending[256] = "";
    bool watching = false;
    bool editorOpen = false;
    int ukForTests = -1;
    int assigned = 0;
    MessageStore* ownStore = nullptr;  // only while no menu store module keeps it
};

// Allocated once and never deleted, so the state stays valid while other statics are being
// destroyed.
Layouts& L() {
    static Layouts* l = new Layouts;
    return *l;
}

// The pool is created by the first caller; call_once makes simultaneous first callers wait until
// it is fully set up. Blocks must go back to this same pool.
MemoryPool* paramsPool() {
    static std::once_flag once;
    static MemoryPool* pool = nullptr;
    std::call_once(once, [] {
        pool = createMemoryPool("TexWordParams", __FILE__, __LINE__);
        initMemoryPool(pool, sizeof(TexWordParams), 16);
    });
    return pool;
}

// The field must hold null or a heap string, since it is freed. The new text must not point into
// the old string, which is gone before the copy is made.
void setString(char** field, const char* text) {
    std::free(*field);
    *field = text ? strdup(text) : nullptr;
}

bool empty(const char* s) { return !s || !*s; }

// ---- Repair

struct VerifyCounters {
    // Next number for an unnamed top-level layer.
    int top;
    // Next number for an unnamed sublayer, counted over the whole layout.
    int sub;
};

// Repairs one layer in place, then its sublayer by recursion, and returns false if anything was
// changed. The counters are passed along so that the names it makes up differ from each other
// within the layout.
bool verifyLayer(TexWordLayer* layer, bool isSub, VerifyCounters* n) {
    bool same = true;
    char name[32];
    if (empty(layer->name)) {
        if (isSub)
            std::snprintf(name, sizeof name, "sub%d", n->sub++);
        else
            std::snprintf(name, sizeof name, "#%d", n->top++);
        setString(&layer->name, name);
        same = false;
    }
    if (layer->type == kTwLayerImage && empty(layer->image)) {
        setString(&layer->image, "white");
        same = false;
    }
    if (layer->type == kTwLayerText) {
        if (empty(layer->text)) {
            setString(&layer->text, "Placeholder");
            same = false;
        }
        if (empty(layer->font.face)) {
            setString(&layer->font.face, "arial.ttf");
            same = false;
        }
        // A text layer is not stretched, whatever the file says.
        if (layer->stretch != kTwStretchNone) {
            layer->stretch = kTwStretchNone;
            same = false;
        }
    }
    // Extras are taken from the end, so the sublayer at index 0 survives. This has to come before
    // the recursion below, which looks at exactly one sublayer.
    if (eaSize(&layer->sublayers) > 1) {
        Errorf("Error: found more than 1 sublayer in a texword file");
        while (eaSize(&layer->sublayers) > 1) {
            TexWordLayer* extra = eaRemove(&layer->sublayers, eaSize(&layer->sublayers) - 1);
            StructDestroy(ParseTexWordLayer, extra);
        }
        same = false;
    }
    if (eaSize(&layer->sublayers) == 1 && !verifyLayer(layer->sublayers[0], true, n)) same = false;
    // Not a number counts as none (0) for the weight and as full strength (1) for the percent.
    if (!(layer->subBlendWeight >= 0) || layer->subBlendWeight > 1) {
        // 1.5 becomes 1, while -0.25 fails the test for more than 1 and becomes 0.
        layer->subBlendWeight = layer->subBlendWeight > 1 ? 1.0f : 0.0f;
        same = false;
    }
    for (int i = 0; i < eaSize(&layer->filters); ++i) {
        TexWordFilter* f = layer->filters[i];
        // Written as a negation because a comparison with NaN is false: a plain "greater than 1"
        // would let NaN through.
        if (!(f->percent <= 1)) {
            f->percent = 1;
            same = false;
        }
        if (f->magnitude < 0) {
            f->magnitude = 0;
            same = false;
        }
    }
    return same;
}

// Has the form of the parser's callback, so it can run between parsing the text files and writing
// the cache. It returns true even after repairs, because a repaired layout is not a failed load.
bool verifyAll(const ParseTableRow*, void* root) {
    auto* list = static_cast<TexWordList*>(root);
    for (int i = 0; i < eaSize(&list->texWords); ++i) texWordVerify(list->texWords[i]);
    return true;
}

// ---- Keys

// The path below "texts/", forward slashes.
std::string relativePath(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    // Leading slashes go first, so that "/texts/UK/a.texword" and "texts/UK/a.texword" give the
    // same result.
    size_t start = p.find_first_not_of('/');
    p = start == std::string::npos ? "" : p.substr(start);
    // The prefix counts only as a whole folder name, in upper or lower case: "Texts\UK\a.texword"
    // gives "UK/a.texword", but "textsOld/a.texword" is kept as it is.
    if (p.size() >= 5 && strncasecmp(p.c_str(), "texts", 5) == 0 && (p.size() == 5 || p[5] == '/')) p = p.substr(5);
    start = p.find_first_not_of('/');
    return start == std::string::npos ? "" : p.substr(start);
}

// Only the last extension is cut and a locale suffix stays: "texts/English/sign#Base.texword"
// gives "sign#Base". Two files of the same name in different subfolders share a stem.
std::string fileStem(const char* path) {
    std::string p = relativePath(path);
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos) p = p.substr(slash + 1);
    const size_t dot = p.rfind('.');
    if (dot != std::string::npos) p.resize(dot);
    return p;
}

std::string fileNameOnly(const char* path) {
    std::string p = relativePath(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The first folder, not the nearest one: "texts/English/City/sign.texword" gives "English". A file
// directly below "texts/" gives an empty string.
std::string localeFolder(const char* path) {
    const std::string p = relativePath(path);
    const size_t slash = p.find('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// Without an index the answer is null, so lookups before the first load find nothing.
TexWord* indexFind(const char* key) {
    TexWord* found = nullptr;
    if (L().index) stashFindPointer(L().index, key, &found);
    return found;
}

bool ukRegion() {
    if (L().ukForTests >= 0) return L().ukForTests != 0;
    return locGetRegion() == LOCREGION_EU;  // the European edition is the United Kingdom's
}

// Waits until the writer has let go of the file, then reports the change. The layouts in memory
// stay as they are until the next texWordsLoad().
void onLayoutFileChanged(const char* path, int) {
    fileWaitForExclusiveAccess(path);
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
}

// The cache is stale once a layout file is as new as it (times are whole seconds).
uint32_t g_newestText = 0;
// Scan callback: descends into folders and keeps the latest write time in g_newestText, which the
// caller sets to 0 before the scan.
int noteNewest(const char*, FileScanData* data) {
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    const size_t n = std::strlen(data->name);
    // ".texword" has 8 characters; the length test keeps the pointer from moving before the start
    // of a shorter name.
    if (n >= 8 && !strcasecmp(data->name + n - 8, ".texword")) g_newestText = std::max(g_newestText, data->lastWriteTime);
    return 0;
}
// A missing cache counts as stale. When no layout text is found the newest time stays 0 and the
// answer is false, so a cache without its source files is still used.
bool textsNewerThanBin() {
    char located[kFilePathSize * 2];
    const std::string bin = std::string(kParserBinFolder) + kBinName;
    if (!fileLocateRead(bin.c_str(), located, sizeof located)) return true;
    g_newestText = 0;
    fileScanAllDataDirs("texts", noteNewest);
    return g_newestText && g_newestText >= fileLastChanged(bin.c_str());
}

// Looks up a layout for every texture header again, because a reload has freed the layouts the
// headers pointed to. A texture with parameters uses the layout they name and may fall back to its
// "#Base" form; others are looked up by their own name.
void attachToTextures() {
    Layouts& l = L();
    l.assigned = 0;
    const int count = texCount();
    for (int i = 0; i < count; ++i) {
        BasicTexture* t = texAt(i);
        if (!t) continue;
        // May point to a layout that is already freed, so it is only compared with null and not
        // followed.
        TexWord* before = t->texWord;
        TexWord* now = nullptr;
        if (t->texWordParams)
            now = texWordFind(t->texWordParams->layoutName, true);
        else
            now = texWordFind(t->name, false);
        t->texWord = now;
        // The words may have changed: the texture is composited again when next drawn.
        if (before || now) texFree(t, 0);
        if (now) ++l.assigned;
    }
}

}  // namespace

const char* texWordBlendName(int blend) { return blend >= 0 && blend < 5 ? kBlendNames[blend] : ""; }

uint32_t texWordColorToRGBA(const int* colorArray) {
    const int n = eaSize(&colorArray);
    if (n != 3 && n != 4) return kTexWordMagenta;
    // Keeps the low 8 bits of a value, so 256 becomes 0 and -1 becomes 255. The values 255, 128, 0
    // pack to 0xFF0080FF.
    auto byte = [&](int i) { return uint32_t(colorArray[i]) & 0xFFu; };
    const uint32_t alpha = n == 4 ? byte(3) : 0xFFu;
    return byte(0) | byte(1) << 8 | byte(2) << 16 | alpha << 24;
}

TexWordParams* texWordParamsAlloc() {
    auto* p = static_cast<TexWordParams*>(mpAlloc(paramsPool()));
    // Zeroed so that both pointers start as null and texWordParamsFree() can take an object that
    // was only partly filled.
    std::memset(p, 0, sizeof *p);
    return p;
}

// Frees the name, each parameter string, the array and then the block itself. The strings must
// come from the C heap and the object from texWordParamsAlloc().
void texWordParamsFree(TexWordParams* params) {
    if (!params) return;
    std::free(params->layoutName);
    for (int i = 0; i < eaSize(&params->parameters); ++i) std::free(params->parameters[i]);
    eaDestroy(&params->parameters);
    mpFree(paramsPool(), params);
}

bool texWordVerify(TexWord* layout) {
    if (!layout) return true;
    // Numbering of unnamed top-level layers starts at the layer count, that of sublayers at 1. In
    // a layout of three layers the first unnamed one becomes "#3", the next "#4", and an unnamed
    // sublayer "sub1".
    VerifyCounters n{eaSize(&layout->layers), 1};
    bool same = true;
    for (int i = 0; i < eaSize(&layout->layers); ++i)
        if (!verifyLayer(layout->layers[i], false, &n)) same = false;
    return same;
}

// Replaces all layouts. Texture headers hold stale layout pointers from the clearing of the list
// until attachToTextures() has run, so nothing may composite in between.
void texWordsLoad() {
    Layouts& l = L();
    // The index points into the list, so it goes before the layouts do.
    if (l.index) stashTableDestroy(l.index);
    l.index = nullptr;
    StructClearFields(ParseTexWordList, &l.list);
    // Clearing the fields first frees what they own; zeroing alone would lose those pointers.
    std::memset(&l.list, 0, sizeof l.list);

    bool loaded = false;
    // While the editor has a file open the cache is neither read here nor written below, so the
    // text files are what counts.
    if (!l.editorOpen && !textsNewerThanBin()) {
        int textLoaded = 0;
        // A cache that can be read but holds no layouts is treated as a failed load, and the text
        // files are read instead.
        loaded = ParserLoadFiles("texts", ".texword", kBinName, PARSER_QUIET, ParseTexWordList, &l.list, nullptr,
                                 &textLoaded, nullptr) &&
                 eaSize(&l.list.texWords) > 0;
    }
    if (!loaded) {
        // No cache (or the editor has a file open): the text files, repaired, become the cache.
        StructClearFields(ParseTexWordList, &l.list);
        // A failed cache read may have left layouts in the list; without this the text files'
        // layouts would be added to them.
        std::memset(&l.list, 0, sizeof l.list);
        ParserLoadFiles("texts", ".texword", nullptr, PARSER_OPTIONALFILES, ParseTexWordList, &l.list, nullptr,
                        nullptr, &verifyAll);
        // An empty list is not written, as the next load would reject such a cache anyway.
        if (!l.editorOpen && eaSize(&l.list.texWords) > 0) {
            char disk[kFilePathSize];
            const std::string path = std::string(kParserBinFolder) + kBinName;
            // The located disk path serves to create the folders; the write itself gets the path
            // relative to the data folders.
            if (fileLocateWrite(path.c_str(), disk, sizeof disk) && makeDirectoriesForFile(disk))
                ParserWriteBinaryFile(nullptr, path.c_str(), ParseTexWordList, &l.list, nullptr, 0);
        }
    } else {
        // The cache read above was given no callback, so the repair runs here.
        verifyAll(ParseTexWordList, &l.list);
    }

    // The table copies its keys because they are built below in temporary strings that end with
    // each pass of the loop.
    l.index = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
    TexWord** words = l.list.texWords;
    const int count = eaSize(&l.list.texWords);
    // Equal file names meet in folder order, so that "UK" comes after "English" and replaces it.
    std::stable_sort(words, words + count, [](const TexWord* a, const TexWord* b) {
        const int byName = strcasecmp(fileNameOnly(a->name).c_str(), fileNameOnly(b->name).c_str());
        if (byName) return byName < 0;
        return strcasecmp(relativePath(a->name).c_str(), relativePath(b->name).c_str()) < 0;
    });
    int forLocale = 0;
    for (int i = 0; i < count; ++i) {
        TexWord* w = words[i];
        const std::string folder = localeFolder(w->name);
        std::string key = fileStem(w->name);
        // Layouts of the selected folders are keyed by the bare stem, all others by stem and
        // folder. With "French" selected, "texts/French/sign.texword" becomes "sign" and
        // "texts/Base/sign.texword" becomes "sign#Base", the key texWordFind() falls back to.
        const bool current = !strcasecmp(folder.c_str(), l.locale) || (*l.second && !strcasecmp(folder.c_str(), l.second));
        if (current)
            ++forLocale;
        else
            key += "#" + folder;
        if (TexWord* old = indexFind(key.c_str())) {
            if (*l.second && !strcasecmp(folder.c_str(), l.second)) {
                // The old entry must go before the new one is added under the same key. With "UK"
                // as second locale, "UK/sign.texword" takes over "sign" from
                // "English/sign.texword".
                stashRemovePointer(l.index, key.c_str(), nullptr);
            } else {
                // The first layout keeps the key. The later one stays in the list, which owns it,
                // but cannot be found by name.
                Errorf("Duplicate TexWord defined:\n%s\n%s", old->name ? old->name : "", w->name ? w->name : "");
                continue;
            }
        }
        stashAddPointer(l.index, key.c_str(), w, false);
    }
    // Comes after the index is complete, since each texture is matched through texWordFind().
    attachToTextures();
    if (verboseGetLevel() > 0) {
        if (l.assigned)
            conPrintf("Loaded %d texWords for current locale, %d textures assigned texWords\n", forLocale, l.assigned);
        else
            conPrintf("Loaded %d texWords for current locale\n", forLocale);
    }
}

TexWord* texWordFind(const char* textureName, bool tryBase) {
    char name[kTexWordNameMax + 1];
    // Names are cut at kTexWordNameMax characters; a null name becomes an empty one.
    std::snprintf(name, sizeof name, "%s", textureName ? textureName : "");
    bool suffixed = false, base = false;
    // The suffix is cut off for the first lookup, so "sign#French" asks for "sign".
    if (char* hash = std::strchr(name, '#')) {
        suffixed = true;
        base = !strcasecmp(hash + 1, "Base");
        *hash = '\0';
    }
    // The selected locale's layout wins, even when the caller asked for "sign#Base".
    if (TexWord* found = indexFind(name)) return found;
    const std::string baseKey = std::string(name) + "#Base";
    if (base || tryBase) {
        if (TexWord* found = indexFind(baseKey.c_str())) return found;
        // With texwordverbose on, a missing "#Base" layout is answered with the one named
        // DUMMYLAYOUT, or null if that is not loaded.
        if (base && g_gameVars.texwordverbose) return indexFind("DUMMYLAYOUT");
        return nullptr;
    }
    // Suffixes other than "#Base" get no fallback unless tryBase is set.
    if (suffixed) return nullptr;
    // A texture of the suffixed name owns that layout.
    if (texFind(baseKey.c_str())) return nullptr;
    return indexFind(baseKey.c_str());
}

BasicTexture* texWordGetBaseTexture(const TexWord* layout) {
    if (!layout) return nullptr;
    for (int i = 0; i < eaSize(&layout->layers); ++i) {
        const TexWordLayer* layer = layout->layers[i];
        // The texture is found by the layout file's stem, not by a name in the layer. Only
        // top-level layers are searched; without a base image among them the result is null.
        if (layer->type == kTwLayerBaseImage) return texFind(fileStem(layout->name).c_str());
    }
    return nullptr;
}

void texWordsEnableLoading() { L().enabled = true; }
const char* texWordsCurrentLocale() { return L().locale; }
const char* texWordsSecondLocale() { return L().second; }

void texWordsSetLocale(const char* localeName) {
    Layouts& l = L();
    if (!l.enabled) {
        std::snprintf(l.pending, sizeof l.pending, "%s", localeName ? localeName : "");
        return;
    }
    char locale[256];
    // Worked on as a local copy, because the argument can be the pending buffer itself, which is
    // emptied at the end.
    std::snprintf(locale, sizeof locale, "%s", *l.pending ? l.pending : localeName ? localeName : "");
    if (l.editorOpen && !strcasecmp(locale, "English")) std::strcpy(locale, "Base");
    l.second[0] = '\0';
    char path[600];
    // Builds the texture suffixes in order of preference: "#French;#Base" for French,
    // "#UK;#English" for English in the UK region, and "#English" alone elsewhere.
    if (strcasecmp(locale, "English") != 0) {
        std::snprintf(path, sizeof path, "#%s;#Base", locale);
    } else if (ukRegion()) {
        std::snprintf(path, sizeof path, "#UK;#%s", locale);
        std::strcpy(l.second, "UK");
    } else {
        std::snprintf(path, sizeof path, "#%s", locale);
    }
    texSetLocaleSuffixes(path);
    std::snprintf(l.locale, sizeof l.locale, "%s", locale);
    // Queued compositions still point to layouts that texWordsLoad() would free, so the reload is
    // left out while any are pending. The suffixes and the locale's name have been changed by
    // then.
    if (texWordsPendingCount() > 0) {
        conPrintf("Not reloading texWords immediately...\n");
        return;
    }
    texWordsSetFlush(false);
    // More processors allow more work between two sleeps of the composing thread. With a single
    // one the budget stays as it was.
    if (getNumRealProcessors() > 1)
        texWordsSetBudget(30720);
    else if (getNumUsableProcessors() > 1)
        texWordsSetBudget(6144);
    texWordsLoad();
    texApplySwaps();
    // The callback is registered once per process, and not while shared memory is on.
    if (!l.watching && sharedMemoryGetMode() != kSharedMemoryOn) {
        l.watching = true;
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "texts/*.texword", onLayoutFileChanged);
    }
    l.pending[0] = '\0';
}

void texWordsApplyPendingLocale() {
    // The enabled test matters beyond saving a call: without it, texWordsSetLocale() would copy
    // the pending buffer onto itself.
    if (L().enabled && L().pending[0]) texWordsSetLocale(L().pending);
}

void texWordsLoadLocaleCommand(const char* locale) {
    texWordsLoadMessageStore(locale);
    texWordsSetLocale(locale);
}

void texWordsLoadMessageStore(const char* localeName) {
    const char* name = localeName && *localeName ? localeName : "English";
    // "Base" is a layout folder and not a language, so its messages are the English ones. A null
    // or empty name means English too.
    if (!strcasecmp(name, "Base")) name = "English";
    const int locale = locGetIDByName(name);
    MessageStore* store = msCreate(true);
    initMessageStore(store, locale, nullptr);
    char path[600];
    // The folder comes from the locale's own name, looked up by id, and not from the text the
    // caller passed.
    std::snprintf(path, sizeof path, "texts\\%s\\textureWords.ms", locGetName(locale));
    msLoadFiles(path, store, MSLOAD_EDIT, nullptr);
    // The filled store is handed over and no pointer to it is kept here; texWordsMessageStore()
    // asks the same module for it.
    menuMessagesReplaceTextureWordStore(store);
}

MessageStore* texWordsMessageStore() { return menuMessagesTextureWordStore(); }

int texWordCount() { return eaSize(&L().list.texWords); }
TexWord* texWordAt(int index) {
    return index >= 0 && index < texWordCount() ? L().list.texWords[index] : nullptr;
}
int texWordsTexturesAssigned() { return L().assigned; }

// The list takes the pointer, so a later load or reset frees the layout. Its key is the bare stem
// whatever its folder, as for the selected locale. Texture headers are not updated here.
void texWordAddLayout(TexWord* layout) {
    if (!layout) return;
    Layouts& l = L();
    if (!l.index) l.index = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
    eaPush(&l.list.texWords, layout);
    const std::string key = fileStem(layout->name);
    // A layout already under this key loses its index entry but remains in the list.
    stashRemovePointer(l.index, key.c_str(), nullptr);
    stashAddPointer(l.index, key.c_str(), layout, false);
}

void texWordRemoveLayout(TexWord* layout) {
    if (!layout) return;
    Layouts& l = L();
    eaFindAndRemove(&l.list.texWords, layout);
    if (!l.index) return;
    const std::string key = fileStem(layout->name);
    // Another layout may have taken over the key since; its entry must then stay.
    if (indexFind(key.c_str()) == layout) stashRemovePointer(l.index, key.c_str(), nullptr);
}

bool texWordsWriteFile(const char* path, const TexWordList* list) {
    if (!path || !list) return false;
    return ParserWriteTextFile(path, ParseTexWordList, list) != 0;
}

void texWordsResetForTests() {
    Layouts& l = L();
    // Headers let go of their layouts before those are freed below.
    for (int i = 0; i < texCount(); ++i)
        if (BasicTexture* t = texAt(i)) t->texWord = nullptr;
    if (l.index) stashTableDestroy(l.index);
    l.index = nullptr;
    StructClearFields(ParseTexWordList, &l.list);
    std::memset(&l.list, 0, sizeof l.list);
    // The watching flag is not reset with the others: the folder callback is still registered and
    // must not be registered twice.
    l.enabled = false;
    l.locale[0] = l.second[0] = l.pending[0] = '\0';
    l.editorOpen = false;
    l.ukForTests = -1;
    l.assigned = 0;
    menuMessagesReplaceTextureWordStore(nullptr);
}

void texWordsSetUkRegionForTests(int uk) { L().ukForTests = uk; }
void texWordsSetEditorFileOpen(bool open) { L().editorOpen = open; }
bool texWordsEditorFileOpen() { return L().editorOpen; }
