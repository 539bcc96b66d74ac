// Loading data sets from bin files or text files, their shared-memory copies, and the reload of
// one text file into a loaded set.
#include "textparser/parserload.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/arrayold.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/sharedheap.h"
#include "core/sharedmem.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "system/fsutil.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"

namespace {

constexpr int kPathSize = kFilePathSize;
constexpr char kScriptsPrefix[] = "SCRIPTS.LOC/";
// Put in front of the file name, not the path, by parseWithVariants.
constexpr const char* kVariantPrefixes[] = {"v_", "d_"};

// A shared block: the layout checksum in a word padded to the alignment every allocation from
// the block keeps, then the root's bytes, then everything the root owns.
constexpr size_t kBlockAlign = alignof(std::max_align_t);
// A whole alignment unit although the checksum takes four bytes, so the root behind it is aligned:
// with an alignment of 16 the root starts at byte 16.
constexpr size_t kBlockHeaderBytes = kBlockAlign;

// Rounds up to a multiple of the alignment, which must be a power of two for the mask to work:
// with 16, a size of 17 becomes 32 and 32 stays 32.
constexpr size_t alignUp(size_t n) {
    return (n + kBlockAlign - 1) & ~(kBlockAlign - 1);
}

// While set, loadBin reads nothing: it clears the root and reports failure.
bool g_createBins = false;

// Set together by sharedPowersSetTable; attaching and publishing fail until the table is there.
const ParseTableRow* g_powersTable = nullptr;
size_t g_powersRootSize = 0;

// ---- The state of the one load that runs ----

struct LoadState {
    // An empty list means that a folder scan takes every file name.
    std::vector<std::string> endings;
    // Set as soon as one file opens, whether or not it then parses.
    bool fileFound = false;
    bool good = true;
    const DefineContext* defines = nullptr;
    const ParseTableRow* table = nullptr;
    void* root = nullptr;
    int flags = 0;
};
// Global because the scan callback gets no pointer to the load. Text loads therefore must not
// overlap or nest: a second one started from a completion callback would reset the state of the
// first.
LoadState g_load;

// Takes off one leading slash of either kind; null passes through.
const char* skipSlash(const char* text) {
    return text && (text[0] == '/' || text[0] == '\\') ? text + 1 : text;
}

// Parts between ';'; a part that starts with a double quote runs to the next one.
std::vector<std::string> splitEndings(const char* names) {
    // The text .powers;"a;b"x;.def gives ".powers", "a;b" and ".def": a quoted part may hold
    // semicolons, and whatever follows its closing quote up to the next semicolon is dropped. An
    // unclosed quote takes the rest of the text. Null gives an empty list.
    std::vector<std::string> parts;
    for (const char* at = names; at && *at && int(parts.size()) < kParserLoadEndingsMax;) {
        std::string part;
        if (*at == '"') {
            const char* end = std::strchr(at + 1, '"');
            part.assign(at + 1, end ? size_t(end - at - 1) : std::strlen(at + 1));
            at = end ? end + 1 : at + std::strlen(at);
            while (*at && *at != ';')
                ++at;
        } else {
            const char* end = std::strchr(at, ';');
            part.assign(at, end ? size_t(end - at) : std::strlen(at));
            at = end ? end : at + std::strlen(at);
        }
        if (*at == ';') ++at;
        // Empty parts are left out and do not count towards the limit; kept, one would match every
        // file name.
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

const char* lookupDefine(const void* context, const char* name) {
    return defineContextLookup(static_cast<const DefineContext*>(context), name);
}

// Marks the load as failed, then leaves it to the parser's standard handler to say how reading
// goes on.
int unknownKeyword(Tokenizer* tokenizer, const char*, void*) {
    g_load.good = false;
    return parserUnrecognizedToken(tokenizer);
}

// Reads one file into the root shared by the whole load, so the records of several files add up in
// it. A failure is noted in g_load and does not stop the files that follow.
void parseFile(const char* path) {
    bool quiet = g_load.flags & PARSER_QUIET;
    Tokenizer* tokenizer = tokenizerCreateFile(path, quiet);
    if (!tokenizer) {
        // In quiet mode a file that cannot be opened is no error in itself, but fileFound stays
        // false, and ParserLoadFiles still fails unless PARSER_OPTIONALFILES is given.
        if (!quiet) g_load.good = false;
        return;
    }
    g_load.fileFound = true;
    if (g_load.defines) tokenizerSetDefineContext(tokenizer, lookupDefine, g_load.defines);
    if (!ParserReadTokenizer(tokenizer, g_load.table, g_load.root, unknownKeyword))
        g_load.good = false;
    tokenizerDestroy(tokenizer);
}

// The game path of a file the folder scan found: a data folder in front of it goes.
std::string gamePathOf(const char* folder, const char* name) {
    std::string path = std::string(folder) + "/" + name;
    for (int i = 0; const char* dir = fileDataDirAt(i); ++i) {
        size_t n = std::strlen(dir);
        if (n && path.size() > n && nocase::compareN(path.c_str(), dir, n) == 0 &&
            (path[n] == '/' || path[n] == '\\'))
            return path.substr(n + 1);
    }
    return std::string(skipSlash(path.c_str()));
}

// Folders are entered whatever their name; files are dropped here when their own name starts with
// an underscore or a folder above them does, which the "/_" test finds.
int scanFile(const char* folder, FileScanData* data) {
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (data->name[0] == '_' || std::strstr(folder, "/_")) return 0;
    bool wanted = g_load.endings.empty();
    for (const std::string& ending : g_load.endings)
        wanted = wanted || nocase::endsWith(data->name, ending.c_str());
    if (wanted) parseFile(gamePathOf(folder, data->name).c_str());
    return 0;
}

// For "Defs/a.def" this reads that file, then "Defs/v_a.def" and "Defs/d_a.def" where they exist,
// all into the same root.
void parseWithVariants(const char* names) {
    parseFile(names);
    if (g_load.flags & PARSER_NOVARIANTS) return;
    const char* slash = std::strrchr(names, '/');
    const char* backslash = std::strrchr(names, '\\');
    // Paths may mix both kinds of slash; the later one ends the folder part.
    if (backslash && (!slash || backslash > slash)) slash = backslash;
    size_t folder = slash ? size_t(slash - names + 1) : 0;
    for (const char* prefix : kVariantPrefixes) {
        std::string variant = std::string(names, folder) + prefix + (names + folder);
        // Checked first because parseFile would count a missing variant as a failed load.
        if (fileExists(variant.c_str())) parseFile(variant.c_str());
    }
}

// Fills root from a bin file or leaves it cleared; there is no fallback to the text files.
bool loadBin(const char* binName, int flags, const ParseTableRow* table, void* root) {
    if (g_createBins) {
        StructClearFields(table, root);
        return false;
    }
    std::string path =
        std::string(flags & PARSER_SERVERBIN ? kParserServerBinFolder : kParserBinFolder) + binName;
    char located[kPathSize * 2];
    const char* failure = nullptr;
    SimpleBuf* buffer = nullptr;
    if (!fileLocateRead(path.c_str(), located, sizeof located)) {
        failure = "ParserLoadFiles: couldn't find %s, the set stays empty\n";
    } else if (!(buffer = SerializeReadOpen(located, 0, true))) {
        // The open call trusts the layout, so the checksum argument 0 is not compared; the magic
        // and the version text still have to match.
        verbosePrintf("bin file %s is incorrect version\n", located);
        // The buffer needs no closing here: ParserReadBinaryFile closes it on success and on
        // failure.
        failure = "ParserLoadFiles: %s outdated, the set stays empty\n";
    } else if (!ParserReadBinaryFile(nullptr, buffer, located, table, root, nullptr)) {
        failure = "ParserLoadFiles: error loading %s, the set stays empty\n";
    }
    if (!failure) return true;
    verbosePrintf(failure, binName);
    // A read that broke off leaves its partial fields in root, so they are cleared before failure
    // is reported.
    StructClearFields(table, root);
    return false;
}

// ---- Shared blocks ----

void* blockAllocate(void* handle, size_t size) {
    // Must round exactly as Measure::allocate does, or the block sized from the measurement would
    // be too small for the copy.
    return sharedMemoryAllocFromBlock(static_cast<SharedMemoryHandle*>(handle), alignUp(size));
}

// The bytes a deep copy of root takes in a block, each piece aligned: measured by making one.
struct Measure {
    size_t total = 0;
    std::vector<void*> pieces;
    // Has the signature of blockAllocate, so the same StructAllocInit call can measure first and
    // copy later.
    static void* allocate(void* self, size_t size) {
        auto* m = static_cast<Measure*>(self);
        m->total += alignUp(size);
        // The measuring copy is really written, so each piece needs real memory; a request for 0
        // bytes still gets a valid pointer but adds nothing to total.
        m->pieces.push_back(std::calloc(1, size ? size : 1));
        return m->pieces.back();
    }
    ~Measure() {
        for (void* p : pieces)
            std::free(p);
    }
};

size_t blockSizeFor(const ParseTableRow* table, const void* root, size_t rootSize) {
    Measure measure;
    // With a null destination the root itself comes from the allocator too, so it is part of the
    // total. With an alignment of 16, a root of 40 bytes owning one piece of 5 takes 16 + 48 + 16
    // = 80 bytes.
    StructAllocInit(nullptr, rootSize, table, root, Measure::allocate, &measure);
    return kBlockHeaderBytes + measure.total;
}

// Sizes the block of a first caller and copies root into it behind the checksum; the private
// copy's memory goes unless it is kept, and root becomes the shared copy. Answers the block's
// root.
void* copyIntoBlock(SharedMemoryHandle* handle, const ParseTableRow* table, void* root,
                    size_t rootSize, uint32_t checksum, int flags) {
    sharedMemoryAlloc(handle, blockSizeFor(table, root, rootSize));
    // Must be the first allocation from the block, with the root's copy next: publishedRoot looks
    // for the checksum at the base and for the root right behind the header.
    auto* word = static_cast<uint32_t*>(sharedMemoryAllocFromBlock(handle, kBlockHeaderBytes));
    *word = checksum;
    void* shared = StructAllocInit(nullptr, rootSize, table, root, blockAllocate, handle);
    if (!(flags & PARSER_KEEPPRIVATECOPY)) StructClearFields(table, root);
    // From here on the pointers in the caller's root lead into the block. With
    // PARSER_KEEPPRIVATECOPY the old pieces stay allocated, but root no longer refers to them.
    std::memcpy(root, shared, rootSize);
    return shared;
}

// A published block's root, when its checksum is this layout's and it holds a root.
const void* publishedRoot(const SharedMemoryHandle* handle, uint32_t checksum, size_t rootSize) {
    // The size is tested before the base is read, since a smaller block cannot hold both the
    // header and a root.
    if (sharedMemoryGetSize(handle) < kBlockHeaderBytes + rootSize) return nullptr;
    if (*static_cast<const uint32_t*>(handle->base) != checksum) return nullptr;
    return static_cast<const char*>(handle->base) + kBlockHeaderBytes;
}

void warnOtherVersion(const char* sharedName) {
    consolePrintf(
        "WARNING: Detected data in shared memory (%s) from a different version.  Restarting the "
        "game/mapserver/tools should fix this.\n",
        sharedName);
}

// The path without shared memory. The callbacks run in the same order as for a shared load and run
// even after a failed step; fixup is told false because the data is private.
bool loadPrivately(const char* binName, void* root, const char* folders, const char* names,
                   int flags, const ParseTableRow* table, const DefineContext* defines,
                   ParserLoadCallback completion, ParserLoadCallback postLoad,
                   ParserSharedCallback fixup) {
    bool ok = ParserLoadFiles(folders, names, binName, flags, table, root, defines, nullptr,
                              completion);
    if (postLoad && !postLoad(table, root)) ok = false;
    if (fixup && !fixup(table, root, false)) ok = false;
    return ok;
}

// ---- Reload ----

std::string normalisedPath(const char* path) {
    // Makes "\defs\a.def" into "DEFS/A.DEF": leading slashes go, the others turn forward, and the
    // letters a to z become capitals. Null gives an empty text, and long paths are cut to
    // kPathSize - 1 characters.
    while (path && (*path == '/' || *path == '\\'))
        ++path;
    char out[kPathSize];
    std::snprintf(out, sizeof out, "%s", path ? path : "");
    for (char* c = out; *c; ++c) {
        if (*c == '\\') *c = '/';
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    }
    return out;
}

// Makes "SCRIPTS.LOC/X.DEF" and "X.DEF" count as the same file or name; null passes through.
const char* withoutScripts(const char* path) {
    size_t n = sizeof kScriptsPrefix - 1;
    return path && nocase::compareN(path, kScriptsPrefix, n) == 0 ? path + n : path;
}

// A missing path equals nothing, not even another missing one.
bool samePath(const char* a, const char* b) {
    if (!a || !b) return false;
    return nocase::equal(withoutScripts(a), withoutScripts(b));
}

int currentFileRow(const ParseTableRow* table) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i)
        if (tokenTypeOf(table[i].type) == TOK_CURRENTFILE_X) return i;
    return -1;
}

// The first single text field (FIXEDSTRING in place or by pointer) or CURRENTFILE row.
int nameRow(const ParseTableRow* table) {
    // The row found is the key by which a reload pairs fresh records with loaded ones. If the
    // CURRENTFILE row comes first, the file path is the key.
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        int type = tokenTypeOf(table[i].type);
        StorageKind kind = tokenStoreKind(i, table);
        if (type == TOK_CURRENTFILE_X ||
            (type == TOK_FIXEDSTRING && (kind == STORE_SINGLE || kind == STORE_PTR_SINGLE)))
            return i;
    }
    return -1;
}

// Records taken out of a loaded set by a reload: whatever still points at them stays valid.
// Kept for the whole run, never destroyed.
std::vector<void*>& retiredRecords() {
    static auto* retired = new std::vector<void*>;
    return *retired;
}

void mergeTable(const ParseTableRow* table, void* loaded, void* fresh, const std::string& path);

// Replaces the records that came from path. Loaded records of that file are collected, each fresh
// record takes its namesake out of the collection, and what remains is pruned. With A and B loaded
// and B and C fresh, B is updated, C is added and A is removed.
void mergeArray(const ParseTableRow* table, int row, void* loaded, void* fresh,
                const std::string& path) {
    auto* sub = static_cast<const ParseTableRow*>(table[row].subtable);
    size_t size = size_t(table[row].param);
    // Both rows exist here: mergeTable admits tables that have a CURRENTFILE row, and nameRow
    // accepts such a row as the key.
    int fileRow = currentFileRow(sub);
    int keyRow = nameRow(sub);

    std::vector<void*> collected;
    for (int i = 0, n = tokenStoreCount(row, table, loaded); i < n; ++i) {
        void* element = tokenStoreGetElement(row, table, loaded, i);
        if (element && samePath(tokenStoreGetString(fileRow, sub, element, 0), path.c_str()))
            collected.push_back(element);
    }
    // The array of a published set lies in a read-only block, so this has to run before slots are
    // set, added or removed.
    auto makePrivate = [&] {
        if (sharedMemoryIsAddress(*static_cast<void**>(tokenStoreField(row, table, loaded))))
            tokenStoreMakeArrayPrivate(row, table, loaded);
    };

    for (int i = 0, n = tokenStoreCount(row, table, fresh); i < n; ++i) {
        void* element = tokenStoreGetElement(row, table, fresh, i);
        if (!element) continue;
        if (keyRow < 0) {
            consolePrintf(
                "Warning: reload called on structure missing any string fields to use as a "
                "unique ID!\n");
            continue;
        }
        const char* file = tokenStoreGetString(fileRow, sub, element, 0);
        // A record from another file is left out of the merge. Its loaded counterpart is not in
        // collected either, so it is neither updated nor pruned.
        if (!samePath(file, path.c_str())) {
            consolePrintf("Error: reloading for %s, but struct had path of %s\n", path.c_str(),
                          file ? file : "");
            continue;
        }
        const char* name = tokenStoreGetString(keyRow, sub, element, 0);
        int match = -1;
        // The last namesake is taken first, and the erase below keeps it from matching twice: two
        // fresh records named X update two loaded ones. A record without a name matches nothing
        // and is added as new.
        for (int c = int(collected.size()) - 1; c >= 0 && match < 0; --c) {
            const char* other = tokenStoreGetString(keyRow, sub, collected[size_t(c)], 0);
            if (name && other && nocase::equal(withoutScripts(name), withoutScripts(other)))
                match = c;
        }
        if (match >= 0) {
            void* existing = collected[size_t(match)];
            collected.erase(collected.begin() + match);
            if (sharedMemoryIsAddress(existing)) {
                // Published blocks are read-only: the record is replaced by a private copy.
                makePrivate();
                // Every slot that holds the old record is changed, each getting a copy of its own.
                // The old record is not freed, because its memory belongs to the block.
                for (int k = 0, m = tokenStoreCount(row, table, loaded); k < m; ++k) {
                    if (tokenStoreGetElement(row, table, loaded, k) != existing) continue;
                    tokenStoreSetPointer(row, table, loaded, k,
                                         StructAllocInit(nullptr, size, sub, element, nullptr,
                                                         nullptr));
                }
            } else {
                // Updating in place keeps the record's address, so pointers to the record held
                // elsewhere stay good; pointers to things it owned do not.
                StructClearFields(sub, existing);
                StructAllocInit(existing, size, sub, element, nullptr, nullptr);
            }
            verbosePrintf("Reload: updating existing structure named: %s\n", name ? name : "");
        } else {
            makePrivate();
            void* added = tokenStoreNewStruct(row, table, loaded, -1, size, nullptr, nullptr);
            // A deep copy, because ParserReloadFile clears the fresh set after the merge.
            StructAllocInit(added, size, sub, element, nullptr, nullptr);
            verbosePrintf("Reload: adding new structure named: %s\n", name ? name : "");
        }
    }

    if (collected.empty()) return;
    std::string line = "Reload: pruning " + std::to_string(collected.size()) +
                       " structures deleted from " + path + ": ";
    makePrivate();
    for (void* gone : collected) {
        const char* name = tokenStoreGetString(keyRow, sub, gone, 0);
        line += std::string(name ? name : "") + " ";
        // Takes out one slot for each collected entry, searching from the back; a record sitting
        // in two slots was collected twice.
        for (int k = tokenStoreCount(row, table, loaded) - 1; k >= 0; --k) {
            if (tokenStoreGetElement(row, table, loaded, k) != gone) continue;
            tokenStoreRemoveElement(row, table, loaded, k);
            break;
        }
        retiredRecords().push_back(gone);
    }
    verbosePrintf("%s\n", line.c_str());
}

// Merges what a reload can handle and warns about the other rows, which keep their loaded values;
// such a warning does not make the reload fail.
void mergeTable(const ParseTableRow* table, void* loaded, void* fresh, const std::string& path) {
    for (int row = 0; !parseRowIsEnd(table[row]); ++row) {
        int type = tokenTypeOf(table[row].type);
        if (type == TOK_START || type == TOK_END) continue;
        if (type != TOK_EMBEDDEDSTRUCT) {
            consolePrintf("Warning: reload called on structure with unsupported high-level elements\n");
            continue;
        }
        auto* sub = static_cast<const ParseTableRow*>(table[row].subtable);
        if (!sub || currentFileRow(sub) < 0) {
            consolePrintf(
                "Warning: reload called on structure with its substructures missing a "
                "TOK_CURRENTFILE field\n");
            continue;
        }
        // Arrays of records are merged by name. A single structure is instead walked row by row in
        // the recursion below, and is left as it is when either side lacks it.
        if (tokenStoreKind(row, table) == STORE_PTR_EARRAY) {
            mergeArray(table, row, loaded, fresh, path);
            continue;
        }
        void* loadedElement = tokenStoreGetElement(row, table, loaded, 0);
        void* freshElement = tokenStoreGetElement(row, table, fresh, 0);
        if (loadedElement && freshElement) mergeTable(sub, loadedElement, freshElement, path);
    }
}

// Whether root refers to shared memory: lies in a block, or holds a pointer into one.
bool rootIsShared(const ParseTableRow* table, const void* root) {
    if (sharedMemoryIsAddress(root)) return true;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        // Other rows hold plain values in place, and reading those as pointers would give
        // meaningless addresses. One pointer into a block is enough to decide; nested structures
        // are not searched.
        if (!(table[i].type & (INDIRECT | EARRAY))) continue;
        void* pointer = *static_cast<void**>(tokenStoreField(i, table, root));
        if (pointer && sharedMemoryIsAddress(pointer)) return true;
    }
    return false;
}

}  // namespace

// ---- Loading ----

bool ParserLoadFiles(const char* folders, const char* names, const char* binName, int flags,
                     const ParseTableRow* table, void* root, const DefineContext* defines,
                     int* textLoaded, ParserLoadCallback completion) {
    folders = skipSlash(folders);
    names = skipSlash(names);
    binName = skipSlash(binName);
    if (!table || !root) return false;
    // A bin name takes precedence: folders, names and defines are then ignored, and the completion
    // callback is not called.
    if (binName && *binName) {
        if (textLoaded) *textLoaded = 0;
        return loadBin(binName, flags, table, root);
    }
    if (textLoaded) *textLoaded = 1;
    g_load = LoadState{};
    g_load.endings = splitEndings(names);
    g_load.defines = defines;
    g_load.table = table;
    g_load.root = root;
    g_load.flags = flags;
    FileList sources = nullptr;
    fileListCreate(&sources);
    // The tokenizer holds the address of this local list from here on, so it is detached again
    // before the list is destroyed.
    tokenizerSetFileList(&sources);

    // The meaning of names depends on folders: with a folder it is the list of endings to accept,
    // without one it is the path of a single file.
    if (folders)
        fileScanAllDataDirs(folders, scanFile);
    else if (names && *names)
        parseWithVariants(names);

    // Called even when files failed or none were found, so the callback must cope with an empty or
    // partly filled root.
    if (completion && !completion(table, root)) g_load.good = false;
    if (!g_load.fileFound) verbosePrintf("ParserLoadFiles: couldn't find any files\n");
    tokenizerSetFileList(nullptr);
    fileListDestroy(&sources);
    // PARSER_OPTIONALFILES excuses finding no file, but not a parse error or a failed completion.
    bool ok = g_load.good && (g_load.fileFound || (flags & PARSER_OPTIONALFILES));
    // Drops the pointers to the caller's table, root and defines, which may not outlive the call.
    g_load = LoadState{};
    return ok;
}

bool ParserLoadFilesShared(const char* binName, void* root, const char* sharedName,
                           const char* folders, const char* names, int flags,
                           const ParseTableRow* table, size_t rootSize,
                           const DefineContext* defines, ParserLoadCallback completion,
                           ParserLoadCallback postLoad, ParserSharedCallback fixup) {
    if (!binName || !*binName || !sharedName || (flags & PARSER_NOSHAREDMEMORY))
        return loadPrivately(binName, root, folders, names, flags, table, defines, completion,
                             postLoad, fixup);
    // Covers the define context as well as the table, so a block made with different defines is
    // refused too.
    uint32_t checksum = ParserTableChecksum(defines, table);

    // A block this process holds already cannot be mapped again: the set comes from it.
    SharedMemoryHandle* handle = sharedMemoryKeptHandle(sharedName);
    int acquired = handle ? SMAR_DataAcquired : sharedMemoryAcquire(&handle, sharedName);
    if (acquired == SMAR_Error) {
        // Shared memory that cannot be had is no failure of the load: the set is made in private
        // memory instead.
        sharedMemoryDestroy(handle);
        return loadPrivately(binName, root, folders, names, flags, table, defines, completion,
                             postLoad, fixup);
    }
    if (acquired == SMAR_DataAcquired) {
        const void* shared = publishedRoot(handle, checksum, rootSize);
        if (!shared) {
            warnOtherVersion(sharedName);
            // A block of another layout turns shared memory off for later calls and fails this
            // one, with no private load in its place.
            sharedMemorySetMode(kSharedMemoryOff);
            // A handle that was already kept still serves sets loaded earlier, so it is destroyed
            // only when it was newly acquired.
            if (!sharedMemoryKeptHandle(sharedName)) sharedMemoryDestroy(handle);
            return false;
        }
        // Copies the root's own bytes; its pointers keep leading into the block. No callback runs
        // here, since the first caller's callbacks have already shaped the published data.
        std::memcpy(root, shared, rootSize);
        sharedMemoryKeepHandle(handle);
        return true;
    }
    if (acquired != SMAR_FirstCaller) return false;

    // The first caller loads into private memory and lets completion and postLoad finish there,
    // because the block is sized from the final data. The block is filled even when a step failed,
    // and the failure shows in the result.
    bool ok = ParserLoadFiles(folders, names, binName, flags, table, root, defines, nullptr,
                              completion);
    if (postLoad && !postLoad(table, root)) ok = false;
    void* shared = copyIntoBlock(handle, table, root, rootSize, checksum, flags);
    if (fixup) {
        sharedHeapLock("ParserLoadFilesShared", __FILE__, __LINE__);
        // Runs after the copy, so the pointers it sees in root already lead into the block.
        if (!fixup(table, root, true)) ok = false;
        sharedHeapUnlock();
        // The fixup changed the caller's root, not the one in the block; without this copy other
        // processes would miss those changes.
        std::memcpy(shared, root, rootSize);
    }
    // Comes after the last write to the block, since unlocking lets others take the data.
    sharedMemoryUnlock(handle);
    sharedMemoryKeepHandle(handle);
    return ok;
}

void StructClearAndZero(const ParseTableRow* table, void* root, size_t size) {
    if (!table || !root) return;
    // Pieces inside a block were not allocated one by one, so StructClearFields must not free
    // them; the blocks are released instead.
    if (rootIsShared(table, root)) {
        // Everything the root refers to lies in blocks: each block is let go once.
        std::vector<SharedMemoryHandle*> blocks;
        auto note = [&](const void* address) {
            SharedMemoryHandle* h = sharedMemoryKeptHandleAt(address);
            // Several fields often point into the same block; noting it once keeps it from being
            // released twice for one root.
            if (h && std::find(blocks.begin(), blocks.end(), h) == blocks.end()) blocks.push_back(h);
        };
        note(root);
        for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
            if (!(table[i].type & (INDIRECT | EARRAY))) continue;
            if (void* pointer = *static_cast<void**>(tokenStoreField(i, table, root))) note(pointer);
        }
        sharedHeapLock("StructClearAndZero", __FILE__, __LINE__);
        for (SharedMemoryHandle* h : blocks)
            sharedMemoryReleaseAt(h->base);
        sharedHeapUnlock();
    } else {
        StructClearFields(table, root);
    }
    // Zeroes the root's own bytes, so size must be the full size of the root and no pointer into a
    // released block remains.
    std::memset(root, 0, size);
}

// Parses the file into a scratch root and merges that into the loaded one, so completion sees the
// records of this file and not the whole set.
bool ParserReloadFile(const char* path, const ParseTableRow* table, void* root, size_t rootSize,
                      ParserLoadCallback completion) {
    if (!table || !root || !path) return false;
    void* fresh = std::calloc(1, rootSize ? rootSize : 1);
    if (!fresh) return false;
    std::string normalised = normalisedPath(path);
    // No bin name forces the text path, and PARSER_NOVARIANTS keeps the load to this one file,
    // whose path the merge then compares with each record's source.
    bool ok = ParserLoadFiles(nullptr, normalised.c_str(), nullptr, PARSER_NOVARIANTS, table,
                              fresh, nullptr, nullptr, completion);
    // A file that does not parse leaves the loaded set as it was.
    if (ok) mergeTable(table, root, fresh, normalised);
    StructClearFields(table, fresh);
    std::free(fresh);
    return ok;
}

void parserSetCreateBins(bool on) {
    g_createBins = on;
}

bool parserCreateBins() {
    return g_createBins;
}

// ---- The power dictionary ----

void sharedPowersSetTable(const ParseTableRow* table, size_t rootSize) {
    // Both values describe the root, and the size is used for copying and for checking a block, so
    // it must belong to this table.
    g_powersTable = table;
    g_powersRootSize = rootSize;
}

bool sharedPowersAttach(void* root, SharedMemoryHandle** handle, const char* sharedName) {
    if (!g_powersTable || !root || !handle) return false;
    int acquired = sharedMemoryAcquire(handle, sharedName);
    // A first caller also gets false, but with the handle left in *handle, for filling the block
    // through sharedPowersPublish. After an error *handle is null.
    if (acquired == SMAR_FirstCaller) return false;
    if (acquired != SMAR_DataAcquired) {
        sharedMemoryDestroy(*handle);
        *handle = nullptr;
        return false;
    }
    const void* shared =
        publishedRoot(*handle, ParserTableChecksum(nullptr, g_powersTable), g_powersRootSize);
    if (!shared) {
        warnOtherVersion(sharedName);
        return false;
    }
    std::memcpy(root, shared, g_powersRootSize);
    sharedMemoryKeepHandle(*handle);
    return true;
}

bool sharedPowersPublish(SharedMemoryHandle* handle, void* root, int flags) {
    if (!g_powersTable || !handle || !root) return false;
    // Leaves root pointing into the block, as after a shared load; flags decides whether the
    // private pieces are freed.
    copyIntoBlock(handle, g_powersTable, root, g_powersRootSize,
                  ParserTableChecksum(nullptr, g_powersTable), flags);
    sharedMemoryKeepHandle(handle);
    return true;
}
