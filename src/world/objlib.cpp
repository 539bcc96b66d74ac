// The object-library index and its caches.
#include "world/objlib.h"
#include "core/standin.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/geoloader.h"
#include "anim/modellod.h"
#include "anim/lodinfo.h"
#include "core/arrayold.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/fileutil.h"
#include "file/parsetable.h"
#include "net/crypt.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/maploader.h"
#include "world/worldservices.h"

namespace {

// Maps object-library def names to the files that define them and keeps the bounds of those defs.
// The index is two arrays, files and names, read from a binary cache or rebuilt by scanning the
// library's text files, with two hash tables laid over them for lookup. The name hash points at
// records owned by the index, so the two are cleared together and the hashes are rebuilt after
// each load. groupLoadLibs fills the index once; after that the add, remove and update calls
// change it in memory only. The bounds functions copy cached bounds into the name records once a
// checksum shows that they fit the loaded defs.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
// Sits just above the 16 bits of the file index: file 5 as a root name is stored as 0x10005.
constexpr uint32_t kRootBit = 1u << 16;

// Owns all file and name records. A name refers to its file by position in files, so that array
// may grow but must not be reordered.
struct Index {
    ObjectLibraryFile** files;
    ObjectLibraryName** names;
};

const ParseTableRow ParseLibFile[] = {
    {"Path", kString | STRUCTPARAM, offsetof(ObjectLibraryFile, path), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow ParseLibName[] = {
    {"Name", kString | STRUCTPARAM, offsetof(ObjectLibraryName, name), 0, nullptr, 0},
    {"FileAndRoot", TOK_INT | STRUCTPARAM, offsetof(ObjectLibraryName, fileAndRoot), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
// The bounds travel as one raw block of kGroupBoundsBytes, the same length that the copy and
// checksum code uses.
const ParseTableRow ParseBoundsEntry[] = {
    {"Name", kString | STRUCTPARAM, offsetof(ObjectLibraryBoundsEntry, name), 0, nullptr, 0},
    {"Bounds", TOK_RAW, offsetof(ObjectLibraryBoundsEntry, bounds), kGroupBoundsBytes, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

Index g_index;
StashTable g_fileHash;  // path -> file index + 1
StashTable g_nameHash;  // name -> ObjectLibraryName*
bool g_loaded;

// The lookup form of a def name: after its last '/', before its first "__".
std::string lookupName(const char* name) {
    // "lib/door__red" becomes "door", so names that differ only after the double underscore share
    // one entry in the name hash.
    std::string n = groupBaseName(name ? name : "");
    for (size_t i = 0; i + 1 < n.size(); ++i)
        if (n[i] == '_' && n[i + 1] == '_') return n.substr(0, i);
    return n;
}

// "object_library/..." with forward slashes and the extension replaced by ext.
std::string libraryPath(const char* path, const char* ext) {
    // With ".geo", "C:\data\object_library\walls\walls.txt" becomes
    // "object_library/walls/walls.geo". A path without "object_library" keeps its front part, and
    // an empty ext simply drops the extension. Paths go through here before they reach addFile,
    // because the hash knows a file by this form.
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    const char* at = strstri(p.c_str(), "object_library");
    if (at) p = p.substr(size_t(at - p.c_str()));
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return p + ext;
}

// Used to compare and report the sources of duplicate names; unlike libraryPath it adds a missing
// "object_library/" in front.
std::string asTxt(const char* path) {
    std::string p = libraryPath(path, ".txt");
    if (!nocase::startsWith(p.c_str(), "object_library")) p = "object_library/" + p;
    return p;
}

// Made on first use, so it comes back by itself after clearIndex. The keys are copied because
// callers pass the text of temporary strings.
StashTable fileHash() {
    if (!g_fileHash)
        g_fileHash = stashTableCreateWithStringKeys(kObjLibFileHashSlots, kStashCreateCopyKeys,
                                                    __FILE__, __LINE__);
    return g_fileHash;
}
StashTable nameHash() {
    if (!g_nameHash)
        g_nameHash = stashTableCreateWithStringKeys(kObjLibNameHashSlots, kStashCreateCopyKeys,
                                                    __FILE__, __LINE__);
    return g_nameHash;
}

// Finds the file or appends it. The hash holds the index plus one: the first file has index 0 and
// is stored as 1, and a later find subtracts the one again. The path must already be in the form
// libraryPath gives, or the same file gets a second record.
int addFile(const char* geoPath) {
    int index = 0;
    if (stashFindInt(fileHash(), geoPath, &index)) return index - 1;
    auto* f = static_cast<ObjectLibraryFile*>(std::calloc(1, sizeof(ObjectLibraryFile)));
    f->path = strdup(geoPath);
    index = eaPush(&g_index.files, f);
    stashAddInt(fileHash(), geoPath, index + 1, true);
    return index;
}

// Only appends the record. Until hashName or buildHashes enters it, findName does not see it.
ObjectLibraryName* newName(const char* name, int file, bool root) {
    auto* n = static_cast<ObjectLibraryName*>(std::calloc(1, sizeof(ObjectLibraryName)));
    n->name = strdup(name);
    // The file index is cut to 16 bits, so the scheme holds for file indices up to 65535.
    n->fileAndRoot = uint32_t(file & 0xFFFF) | (root ? kRootBit : 0);
    eaPush(&g_index.names, n);
    return n;
}

// An index beyond the file array gives an empty path instead of a read past its end.
const char* filePathOf(const ObjectLibraryName* n) {
    const int f = objectLibraryNameFile(n);
    return f < eaSize(&g_index.files) ? g_index.files[f]->path : "";
}

// Enters a name in the name hash; a name defined by two files stops the program.
void hashName(ObjectLibraryName* n) {
    // A free key is simply taken, and hashing the same record again does nothing. If the key
    // belongs to another record, the files decide: within the same file the newer record takes
    // over the key, and with different files the program stops.
    ObjectLibraryName* old = nullptr;
    const std::string key = lookupName(n->name);
    if (!stashFindPointer(nameHash(), key.c_str(), &old)) {
        stashAddPointer(nameHash(), key.c_str(), n, false);
        return;
    }
    if (old == n) return;
    const std::string oldFile = asTxt(filePathOf(old));
    const std::string newFile = asTxt(filePathOf(n));
    // The paths are compared in their .txt form, ignoring case.
    if (nocase::equal(oldFile.c_str(), newFile.c_str())) {
        conPrintf("re-rename detected (leaking even more old data)\n");
        Errorf("dup library piece name: %s/%s %s", oldFile.c_str(), old->name, newFile.c_str());
        // The old record stays in g_index.names and only loses its hash entry.
        if (!stashAddPointer(nameHash(), key.c_str(), n, true))
            FatalErrorf("could not add %s/%s to groupname hash\n", newFile.c_str(), n->name);
        return;
    }
    // The next start must rebuild the index rather than trust it.
    char disk[kFilePathSize];
    if (fileLocateWrite(kObjLibBinPath, disk, sizeof disk)) fileForceRemove(disk);
    const char* author = errorLastAuthorStatus();
    FatalErrorf("dup name: %s/%s (%s)\n          %s/%s (%s)\n\n\n", oldFile.c_str(), old->name,
                author ? author : "", newFile.c_str(), n->name, author ? author : "");
}

void clearIndex() {
    // The records go first and the hashes with them, as the name hash would otherwise point at
    // freed memory. Nulling both handles lets fileHash and nameHash start new tables.
    StructClearFields(ParseObjectLibraryIndex, &g_index);
    g_index = Index{};
    stashTableDestroy(g_fileHash);
    stashTableDestroy(g_nameHash);
    g_fileHash = g_nameHash = nullptr;
}

// ---- Scanning ----

struct Scan {
    FileList* list;
};
// Carries the target list to collect, whose signature has no room for it. It points at a local of
// UpdateObjectLibraryBin and is therefore set only during the scan.
Scan g_scan;

int collect(const char* folder, FileScanData* data) {
    // Tested before the directory check, so a folder with a leading underscore is left out with
    // all it contains.
    if (data->name[0] == '_') return 0;
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    if (!nocase::endsWith(data->name, ".txt") && !nocase::endsWith(data->name, ".rootnames"))
        return 0;
    std::string path = std::string(folder) + "/" + data->name;
    for (char& c : path)
        if (c == '\\') c = '/';
    const char* at = strstri(path.c_str(), "object_library");
    const char* game = at ? at : path.c_str();
    // The time of last change is stored with each file, for the list that is compared with the one
    // in the cache.
    fileListAddSorted(game, g_scan.list, int32_t(fileLastChanged(game)));
    return 0;
}

// Every "Def name" line (exactly two words) names a def of the file.
void scanFile(const char* path) {
    // "walls.txt" and "walls.rootnames" both belong to "walls.geo" and so share one file record.
    // Names from the .rootnames file are marked as roots.
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path, &length));
    if (!text) return;
    const bool roots = nocase::endsWith(path, ".rootnames");
    const int file = addFile(libraryPath(path, ".geo").c_str());
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        // The last line may lack a newline and is still read.
        if (!eol) eol = end;
        std::vector<std::string> words;
        const char* q = p;
        // Stops at the third word, which is enough to reject the line: "Def a" names a def, "Def a
        // b" does not. A carriage return counts as a blank, so Windows line ends do not stick to
        // the name.
        while (q < eol && words.size() < 3) {
            while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r'))
                ++q;
            const char* w = q;
            while (q < eol && *q != ' ' && *q != '\t' && *q != '\r')
                ++q;
            if (q > w) words.emplace_back(w, size_t(q - w));
        }
        // The name is stored up to a NUL byte, so the checks look at that much: one that starts
        // with a NUL would be no name at all, and an editor copy ("name&") may end right before it.
        if (words.size() == 2 && nocase::equal(words[0].c_str(), "Def")) {
            const std::string name = words[1].c_str();
            if (!name.empty() && name.back() != '&') newName(name.c_str(), file, roots);
        }
        p = eol + 1;
    }
    std::free(text);
}

// Orders by file path and then by name, both ignoring case, and keeps full ties in scan order.
// Only the names move; the files stay in place, so the file index inside each name remains right.
void sortNames() {
    std::stable_sort(g_index.names, g_index.names + eaSize(&g_index.names),
                     [](const ObjectLibraryName* a, const ObjectLibraryName* b) {
                         const int c = nocase::compare(filePathOf(a), filePathOf(b));
                         if (c) return c < 0;
                         return nocase::compare(a->name, b->name) < 0;
                     });
}

// Drops both hashes, including the file hash that a scan filled on the way, and builds them from
// the arrays alone. The result is thus made the same way after a scan and after a cache read.
void buildHashes() {
    stashTableDestroy(g_fileHash);
    g_fileHash = nullptr;
    // Of equal paths the one with the highest index is found.
    for (int i = eaSize(&g_index.files) - 1; i >= 0; --i)
        stashAddInt(fileHash(), g_index.files[i]->path, i + 1, false);
    stashTableDestroy(g_nameHash);
    g_nameHash = nullptr;
    // Creates the name hash even when the index has no names.
    nameHash();
    // Runs from the last name to the first. Where one file defines a name twice, hashName lets the
    // newcomer take over, so the lowest index ends up being found.
    for (int i = eaSize(&g_index.names) - 1; i >= 0; --i)
        hashName(g_index.names[i]);
}

// Every lookup by def name comes through here, so all of them treat suffixes and editor copies
// alike. A null name, an unknown name or a missing hash gives null.
ObjectLibraryName* findName(const char* defName) {
    if (!defName) return nullptr;
    std::string key = lookupName(defName);
    // An editor copy ("name_3&") stands for the def it was copied from.
    if (!key.empty() && key.back() == '&') {
        const size_t u = key.rfind('_');
        // "door_3&" is cut at its last underscore to "door"; "door&" has none and loses just the
        // final sign.
        key = key.substr(0, u == std::string::npos ? key.size() - 1 : u);
    }
    ObjectLibraryName* n = nullptr;
    if (g_nameHash) stashFindPointer(g_nameHash, key.c_str(), &n);
    return n;
}

const char* libraryFileOfHook(const char* defName) {
    return objectLibraryPathOf(defName);
}

}  // namespace

// objectLibraryCheckBounds passes a def's own address as its bounds block, which is right only
// while the bounds are the first bytes of GroupDef.
static_assert(offsetof(GroupDef, count) == kGroupBoundsBytes, "the bounds block is a def's head");

// The cache is opened with a checksum taken from these rows, so a change to them also changes
// which cache files are accepted.
const ParseTableRow ParseObjectLibraryIndex[] = {
    {"F", kList, offsetof(Index, files), sizeof(ObjectLibraryFile), ParseLibFile, 0},
    {"N", kList, offsetof(Index, names), sizeof(ObjectLibraryName), ParseLibName, 0},
    {},
};

const ParseTableRow ParseObjectLibraryBounds[] = {
    {"Entry", kList, offsetof(ObjectLibraryBoundsFile, entries), sizeof(ObjectLibraryBoundsEntry),
     ParseBoundsEntry, 0},
    {},
};

// Answers true if the index came from the cache and false if it was rebuilt. With scan set, the
// cache counts only if its stored file list matches the one found on disk; without it, a readable
// cache is taken as it stands.
bool UpdateObjectLibraryBin(bool scan) {
    FileList found = nullptr;
    fileListCreate(&found);
    if (scan) {
        g_scan.list = &found;
        fileScanAllDataDirs("object_library", collect);
        // The list is a local variable, so the pointer must not outlast the scan.
        g_scan.list = nullptr;
    }
    clearIndex();
    bool read = false;
    const uint32_t checksum = ParserTableChecksum(nullptr, ParseObjectLibraryIndex);
    if (fileExists(kObjLibBinPath)) {
        FileList stored = nullptr;
        fileListCreate(&stored);
        SimpleBuf* buffer = SerializeReadOpen(kObjLibBinPath, checksum, false);
        if (!buffer || !ParserReadBinaryFile(nullptr, buffer, kObjLibBinPath,
                                             ParseObjectLibraryIndex, &g_index, &stored)) {
            conPrintf("UpdateObjectLibraryBin: binfile %s is the incorrect version, rebuilding\n",
                      kObjLibBinPath);
        } else if (!scan || binFileListMatchesDisk(&stored, &found)) {
            read = true;
        }
        fileListDestroy(&stored);
        // A failed or outdated read may have left records behind, and the rebuild below would add
        // to them.
        if (!read) clearIndex();
    } else {
        conPrintf("UpdateObjectLibraryBin: file %s not found, rebuilding\n", kObjLibBinPath);
    }
    if (!read) {
        for (int i = 0; i < fileListSize(&found); ++i)
            scanFile(found[i]->path);
        // Sorted before writing, so the cache holds the final order and a later read needs no
        // sort.
        sortNames();
        char disk[kFilePathSize];
        if (fileLocateWrite(kObjLibBinPath, disk, sizeof disk) && makeDirectoriesForFile(disk))
            ParserWriteBinaryFile(nullptr, kObjLibBinPath, ParseObjectLibraryIndex, &g_index,
                                  &found, 0);
    }
    fileListDestroy(&found);
    // Needed on both paths, because the cache stores only the arrays.
    buildHashes();
    return read;
}

// Runs once; further calls return at once until objectLibraryResetForTests lowers the flag.
void groupLoadLibs() {
    if (g_loaded) return;
    g_loaded = true;
    loadStartPrintf("loading grouplibs..");
    // Shared memory is not used on this platform: every client reads the index itself.
    UpdateObjectLibraryBin(false);
    // The base pieces are library defs: the bases learn their names once the index is known.
    objectLibraryRegisterBasePieces();
    lodinfoSetLibraryFileLookup(&libraryFileOfHook);
    // Releasing geometry rebuilds the world's references through the loader's reset, on the
    // models the world found again, and a model's cache goes with its reduced levels of detail.
    static const GeoReleaseHooks release = {[](int mode) { groupResetAll(mode); },
                                            [](Model* model, int refresh) { modelFreeAllLODs(model, refresh != 0); },
                                            &groupForgetModels, &groupFindModelsAgain};
    // The hooks are passed by address, and being static they stay valid after this function
    // returns.
    geoSetReleaseHooks(&release);
    loadEndPrintf("%d files, %d names", eaSize(&g_index.files), eaSize(&g_index.names));
}

// Gives null both for an unknown name and for a name whose file index lies beyond the array. The
// record belongs to the index.
ObjectLibraryFile* objectLibraryFindEntry(const char* defName) {
    const ObjectLibraryName* n = findName(defName);
    if (!n) return nullptr;
    const int f = objectLibraryNameFile(n);
    return f < eaSize(&g_index.files) ? g_index.files[f] : nullptr;
}

const char* objectLibraryPathOf(const char* defName) {
    const ObjectLibraryFile* f = objectLibraryFindEntry(defName);
    return f ? f->path : nullptr;
}

// This is no pure lookup: a path not seen before gets a new record, so the answer is null only for
// a null path. The records are allocated one by one, so the pointer stays good while the array
// grows, until the index is cleared.
ObjectLibraryFile* objectLibraryFileOf(const char* path) {
    if (!path) return nullptr;
    const int index = addFile(libraryPath(path, ".geo").c_str());
    return g_index.files[index];
}

// Counts records, including those whose hash entry has been removed or taken over, so a listing
// can show names that findName no longer finds.
int objectLibraryNameCount() {
    return eaSize(&g_index.names);
}
const char* objectLibraryNameAt(int i) {
    return i >= 0 && i < eaSize(&g_index.names) ? g_index.names[i]->name : nullptr;
}
const char* objectLibraryNamePathAt(int i) {
    return i >= 0 && i < eaSize(&g_index.names) ? filePathOf(g_index.names[i]) : nullptr;
}
int objectLibraryFileCount() {
    return eaSize(&g_index.files);
}
ObjectLibraryFile* objectLibraryFileAt(int i) {
    return i >= 0 && i < eaSize(&g_index.files) ? g_index.files[i] : nullptr;
}

// Registers a def as belonging to the .geo named after its folder: "object_library/walls/brick"
// gives the name "brick" in "object_library/walls/walls.geo". Empty names, editor copies and names
// already known are ignored.
void objectLibraryAddDef(const char* defPath) {
    if (!defPath) return;
    const std::string path = defPath;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.back() == '&' || findName(name.c_str())) return;
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const size_t last = folder.rfind('/');
    const std::string geo =
        folder + "/" + (last == std::string::npos ? folder : folder.substr(last + 1)) + ".geo";
    ObjectLibraryName* n =
        newName(name.c_str(), addFile(libraryPath(geo.c_str(), ".geo").c_str()), false);
    hashName(n);
    // The menu gets the path without its "object_library/" prefix, or the whole path where that
    // prefix does not occur.
    const char* shown = strstri(defPath, "object_library/");
    if (VTR_HOOK_INSTALLED(worldSvcEditor(), libraryMenuAdd))
        worldSvcEditor().libraryMenuAdd(shown ? shown + std::strlen("object_library/") : defPath);
}

// Takes the name out of the hash and clears the in-use bits of a loaded def, but leaves the record
// in g_index.names. The array thus never shrinks, and objectLibraryUpdateFile can call this while
// looping over it.
void objectLibraryRemoveDef(const char* defPath) {
    if (!defPath) return;
    const char* name = groupBaseName(defPath);
    if (GroupDef* def = groupDefFind(name)) def->stateFlags &= ~kGroupStateInUseMask;
    if (g_nameHash) stashRemove(g_nameHash, lookupName(name).c_str());
    const char* shown = strstri(defPath, "object_library/");
    if (VTR_HOOK_INSTALLED(worldSvcEditor(), libraryMenuRemove))
        worldSvcEditor().libraryMenuRemove(shown ? shown + std::strlen("object_library/")
                                                 : defPath);
}

// Brings the root names of one file in line with a new list: known roots missing from it are
// removed, new ones added. rootNames must hold count strings, and geoPath has to lie under
// "object_library/", because the messages and menu entries skip that many characters.
void objectLibraryUpdateFile(const char* geoPath, char** rootNames, int count) {
    if (!geoPath) return;
    const int file = addFile(libraryPath(geoPath, ".geo").c_str());
    const std::string folder = libraryPath(geoPath, "");
    // Everything up to the last slash: "object_library/walls/walls" leaves
    // "object_library/walls/".
    const std::string dir = folder.substr(0, folder.rfind('/') + 1);
    // Marks the listed names that the index already has, so the second loop passes over them. The
    // max keeps a negative count from becoming a huge size.
    std::vector<bool> seen(size_t(std::max(count, 0)), false);
    for (int i = 0; i < eaSize(&g_index.names); ++i) {
        ObjectLibraryName* n = g_index.names[i];
        // The last test skips records that are no longer the ones found under their name, since
        // removed and replaced records stay in the array.
        if (objectLibraryNameFile(n) != file || !objectLibraryNameIsRoot(n) ||
            findName(n->name) != n)
            continue;
        bool kept = false;
        for (int r = 0; r < count && !kept; ++r)
            if (nocase::equal(rootNames[r], n->name)) kept = true, seen[size_t(r)] = true;
        if (kept) continue;
        conPrintf("    Def %s has been removed\n", n->name);
        const std::string path = dir + n->name;
        conPrintf("Deleted %s - %s\n", path.c_str(), path.c_str() + std::strlen("object_library/"));
        objectLibraryRemoveDef(path.c_str());
    }
    for (int r = 0; r < count; ++r) {
        // findName also covers names known from another file and names listed twice, as the first
        // of the two is hashed before the second comes up.
        if (seen[size_t(r)] || findName(rootNames[r]) || strstri(rootNames[r], ".geo")) continue;
        conPrintf("    Def %s has been added\n", rootNames[r]);
        hashName(newName(rootNames[r], file, true));
        const std::string path = dir + rootNames[r];
        conPrintf("Added %s - %s\n", path.c_str(), path.c_str() + std::strlen("object_library/"));
        if (VTR_HOOK_INSTALLED(worldSvcEditor(), libraryMenuAdd))
            worldSvcEditor().libraryMenuAdd(path.c_str() + std::strlen("object_library/"));
    }
}

// The name is resolved as in any lookup, so bounds given for "door_3&" land on "door". The source
// must hold kGroupBoundsBytes bytes.
bool objectLibrarySetBounds(const char* name, const void* bounds) {
    ObjectLibraryName* n = findName(name);
    if (!n || !bounds) return false;
    std::memcpy(n->bounds, bounds, kGroupBoundsBytes);
    return true;
}

// True means that the name is known, not that bounds were ever set: a record from newName holds
// zeros until then.
bool objectLibraryGetBounds(const char* name, void* bounds) {
    const ObjectLibraryName* n = findName(name);
    if (!n || !bounds) return false;
    std::memcpy(bounds, n->bounds, kGroupBoundsBytes);
    return true;
}

// "object_library/walls/walls.geo" gives "geobin/object_library/walls/walls.bounds"; a result
// longer than size is cut.
void objectLibraryBoundsPath(const char* path, char* out, int size) {
    std::snprintf(out, size_t(size), "geobin/%s", libraryPath(path, ".bounds").c_str());
}

// Runs over each block followed by its name, so order matters as well as content. The running sum
// lives inside the crypt module and not in an argument, so no other Adler sum may be started in
// between.
uint32_t objectLibraryBoundsChecksum(const void* const* bounds, const char* const* names,
                                     int count) {
    cryptAdler32Init();
    for (int i = 0; i < count; ++i) {
        cryptAdler32Update(bounds[i], kGroupBoundsBytes);
        if (names[i]) cryptAdler32Update(names[i], std::strlen(names[i]));
    }
    return cryptAdler32Final();
}

// Takes the cached bounds only if their checksum equals that of the defs as loaded, which the
// caller passes as expected. False means that nothing was copied.
bool objectLibraryLoadBounds(const char* path, uint32_t expected) {
    ObjectLibraryFile* file = objectLibraryFileOf(path);
    if (!file) return false;
    // A stored 0 means "not taken yet", hence the first test: without it an expected value of 0
    // would pass for copied.
    if (file->boundsChecksum && file->boundsChecksum == expected) return true;
    char cache[kFilePathSize];
    objectLibraryBoundsPath(path, cache, sizeof cache);
    if (!fileExists(cache)) return false;
    ObjectLibraryBoundsFile b{};
    const uint32_t layout = ParserTableChecksum(nullptr, ParseObjectLibraryBounds);
    SimpleBuf* buffer = SerializeReadOpen(cache, layout, false);
    if (!buffer ||
        !ParserReadBinaryFile(nullptr, buffer, cache, ParseObjectLibraryBounds, &b, nullptr)) {
        StructClearFields(ParseObjectLibraryBounds, &b);
        return false;
    }
    const int n = eaSize(&b.entries);
    // These arrays only point into b, so b may be cleared only after the checksum and the copying
    // are done.
    std::vector<const void*> blocks(static_cast<size_t>(n));
    std::vector<const char*> names(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        blocks[size_t(i)] = b.entries[i]->bounds;
        names[size_t(i)] = b.entries[i]->name;
    }
    // The checksum is kept only once the bounds were taken: a kept checksum means "copied", and
    // a cache that did not match must not pass for copied at the next call.
    const bool match = objectLibraryBoundsChecksum(blocks.data(), names.data(), n) == expected;
    if (match) {
        file->boundsChecksum = expected;
        for (int i = 0; i < n; ++i)
            objectLibrarySetBounds(names[size_t(i)], blocks[size_t(i)]);
    }
    StructClearFields(ParseObjectLibraryBounds, &b);
    return match;
}

// Builds the expected checksum from the loaded defs. The first file of the group info is left out,
// as are defs that are unused, unnamed, start with "grp" or are editor copies. The remaining defs
// have to match the cache entries in content, name and order; otherwise the cached bounds are
// simply not taken.
void objectLibraryCheckBounds(GroupFile* file) {
    GroupInfo* g = groupInfo();
    if (!file || !file->fullName || (g->fileCount && g->files[0] == file)) return;
    std::vector<const void*> blocks;
    std::vector<const char*> names;
    for (int i = 0; i < file->count; ++i) {
        const GroupDef* def = file->defs[i];
        if (!groupDefInUse(def) || !def->name || nocase::startsWith(def->name, "grp") ||
            nocase::endsWith(def->name, "&") || !strstri(file->fullName, "object_library"))
            continue;
        blocks.push_back(def);  // the block is the def's first fifteen words
        names.push_back(def->name);
    }
    objectLibraryLoadBounds(file->fullName, objectLibraryBoundsChecksum(blocks.data(), names.data(),
                                                                        int(blocks.size())));
}

// Resets the loaded marks but not the bounds checksums, so bounds that were already copied are not
// read again.
void objectLibraryClearLoaded() {
    for (int i = 0; i < eaSize(&g_index.files); ++i)
        g_index.files[i]->loaded = 0;
}

// Goes from the last name to the first and compares the prefix with its case. finishPieces comes
// after all registrations, even if there were none.
void objectLibraryRegisterBasePieces() {
    const WorldBaseServices& bases = worldSvcBases();
    for (int i = eaSize(&g_index.names) - 1; i >= 0; --i)
        if (std::strncmp(g_index.names[i]->name, "_base_", 6) == 0 && VTR_HOOK_INSTALLED(bases, registerPiece))
            bases.registerPiece(g_index.names[i]->name);
    VTR_CALL_HOOK(bases, finishPieces);
}

// Lowers the flag so that groupLoadLibs loads again, and takes back the file lookup, which would
// now be asking an empty index.
void objectLibraryResetForTests() {
    clearIndex();
    g_loaded = false;
    lodinfoSetLibraryFileLookup(nullptr);
}
