// Folder cache: one tree of every game file that the data folders and the archives hold, keyed
// by game path, which decides once which copy of a file is seen, follows changes on disk and
// runs the reload callbacks registered for path patterns.
//
// Locks: the cache lock guards the tree, the name table and the folder and archive names, and
// every change of them takes it (data folders may be added from the render thread while loader
// threads query). It is taken before the disk-lookup lock and the node pool's lock, never
// after. Reload callbacks run with no lock held.
#include "file/foldercache.h"

#include "core/earray.h"
#include "core/linklist.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/stringcache.h"
#include "file/archiveprovider.h"
#include "file/dirmonitor.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "platform/fs.h"
#include "platform/threadid.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/strprintf.h"
#include "system/textutil.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Two tests use this entry: at the start of a path it matches in any letter case, so
// "D_test/a.txt" is excluded, while further in only "/d_" and "/D_" count.
constexpr const char* kBuiltInExcluded[] = {"d_"};
// Compared with the end of the whole disk path, so the leading '/' makes the last component match
// in full: "maps/scenes" is skipped, "maps/myscenes" is not. The folder itself is still listed by
// its parent; only its contents are left out.
constexpr const char* kSkippedFolderEndings[] = {"/scenes", "/ent_types", "/object_library", "/geobin"};

// ---- Process-wide state ----

std::atomic<int> g_pigMode{kPigModeFileSystem};
// While on, FolderCacheQuery and FolderCacheLocate apply the waiting disk notices before they look
// anything up.
std::atomic<bool> g_updates{true};
std::atomic<bool> g_deferCallbacks{false};
std::atomic<bool> g_scanningOff{false};
// Above zero while FolderCacheProcessChanges runs. A reload callback that opens a file comes back
// into that function through the query; the count makes the inner call return at once instead of
// recursing.
std::atomic<int> g_processing{0};
std::atomic<bool> g_inCallbacks{false};
// Set once, by the thread that creates the first cache; 0 means not set yet. Only this thread
// applies disk notices.
std::atomic<uint32_t> g_mainThread{0};
std::atomic<FolderCache*> g_theCache{nullptr};

// A leaf lock: it is taken while the cache lock is held, and nothing else is locked under it.
std::mutex g_counterLock;
FolderCacheCounters g_counters{};

// The excluded prefixes change at start-up only and are read by every query, from any thread:
// readers take the current list without a lock, and replaced lists are kept until the reset.
struct ExcludedList {
    std::vector<std::string> prefixes;
    std::vector<std::string> lower, upper;   // "/" and the prefix in each case, as found inside paths
    std::vector<const char*> view;           // what FolderCacheGetExcludedPrefixes hands out
    // Lets scanPath dismiss most separators with one table read. For the prefix "d_" the entries
    // for 'd' and 'D' are set, so the '/' in "maps/city" costs no string comparison.
    bool afterSlash[256] = {};               // the bytes that follow the '/' of those spellings
};

struct Excluded {
    std::mutex lock;   // writers
    std::atomic<const ExcludedList*> current{nullptr};
    // Owns each published list. Readers keep bare pointers into a list without a lock, so
    // replacing the current one must not free the old one.
    std::vector<std::unique_ptr<ExcludedList>> versions;

    std::vector<std::string> builtIn() const { return {std::begin(kBuiltInExcluded), std::end(kBuiltInExcluded)}; }
    // Holds lock.
    void publish(std::vector<std::string> prefixes) {
        auto list = std::make_unique<ExcludedList>();
        list->prefixes = std::move(prefixes);
        for (const std::string& p : list->prefixes) {
            std::string lower = "/" + p, upper = "/" + p;
            for (char& c : lower) c = char(nocase::fold(static_cast<unsigned char>(c)));
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
            if (!p.empty()) {
                list->afterSlash[static_cast<unsigned char>(lower[1])] = true;
                list->afterSlash[static_cast<unsigned char>(upper[1])] = true;
            }
            list->lower.push_back(lower);
            list->upper.push_back(upper);
        }
        // Filled only when prefixes has its final size: a short string keeps its characters inside
        // the string object, so growing the vector afterwards would leave these pointers dangling.
        // The list itself lives on the heap and does not move when its owner does.
        for (const std::string& p : list->prefixes) list->view.push_back(p.c_str());
        // The release store pairs with the acquire load in get(), so a reader that sees the
        // pointer also sees the finished list. Nothing in a list may change after this line.
        current.store(list.get(), std::memory_order_release);
        versions.push_back(std::move(list));
    }
    const ExcludedList* get() {
        const ExcludedList* list = current.load(std::memory_order_acquire);
        if (list) return list;
        std::lock_guard<std::mutex> guard(lock);
        // Looked at again under the lock, because two threads may both have found no list; the
        // second must not publish another one.
        if (!current.load()) publish(builtIn());
        return current.load();
    }
};

Excluded& excluded() {
    static Excluded e;
    return e;
}

struct Filter {
    // Mode and name belong together: the lock keeps a scan from pairing the new mode with the old
    // name.
    std::mutex lock;
    int mode = kFolderFilterNone;
    std::string name;
};
Filter g_filter;

// ---- Nodes ----

std::mutex g_poolLock;
// Made by the first allocation and shared by the nodes of the tree and those of the disk lookups,
// which is why it has a lock of its own beside the cache lock.
MemoryPool* g_nodePool = nullptr;

FolderNode* allocNode() {
    std::lock_guard<std::mutex> guard(g_poolLock);
    if (!g_nodePool) {
        g_nodePool = createMemoryPool("FolderNode", __FILE__, __LINE__);
        initMemoryPool(g_nodePool, sizeof(FolderNode), kFolderNodesPerBlock);
    }
    return static_cast<FolderNode*>(mpAlloc(g_nodePool));
}

void freeNode(FolderNode* node) {
    std::lock_guard<std::mutex> guard(g_poolLock);
    mpFree(g_nodePool, node);
}

// The location lives in the low 16 bits of the flags as a signed number: 0 and up is a data
// folder, below 0 an archive or the drive location. Stored bits 0xFFFE read back as -2, which is
// archive 1.
int locationOf(const FolderNode* node) { return int(int16_t(uint16_t(node->flags & kFolderNodeLocationMask))); }

void setLocation(FolderNode* node, int location) {
    // The casts by way of 16 bits matter: a plain -2 widened to 32 bits would set the upper half
    // too and overwrite the other flags.
    node->flags = (node->flags & ~kFolderNodeLocationMask) | (uint32_t(uint16_t(int16_t(location))));
}

bool isFolder(const FolderNode* node) { return node->flags & kFolderNodeFolder; }

// Replaces the three attribute bits, so an attribute that went away is cleared too. The folder bit
// is only ever added, never taken away. Attributes of 0, as archive entries pass, give a writable,
// visible file.
void setAttributeBits(FolderNode* node, uint32_t attributes, bool withFolderBit) {
    uint32_t bits = kFolderNodeWritable | kFolderNodeHidden | kFolderNodeSystem;
    node->flags &= ~bits;
    if (!(attributes & kFileAttributeReadOnly)) node->flags |= kFolderNodeWritable;
    if (attributes & kFileAttributeHidden) node->flags |= kFolderNodeHidden;
    if (attributes & kFileAttributeSystem) node->flags |= kFolderNodeSystem;
    if (withFolderBit && (attributes & kFileAttributeDirectory)) node->flags |= kFolderNodeFolder;
}

// The node's game path from the root: "texts/English/menu.ms".
std::string nodePath(const FolderNode* node) {
    std::vector<const char*> parts;
    for (const FolderNode* n = node; n; n = n->parent) parts.push_back(n->name);
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

// nodePath written straight into a buffer, for the lookups of every open.
void writeNodePath(const FolderNode* node, char* out, std::size_t size) {
    // A path deeper than this loses its outermost components, since the chain is gathered from the
    // node upwards.
    constexpr int kMaxDepth = 128;
    const FolderNode* chain[kMaxDepth];
    int depth = 0;
    for (const FolderNode* n = node; n && depth < kMaxDepth; n = n->parent) chain[depth++] = n;
    std::size_t at = 0;
    // The test leaves room for the terminator, and size must be at least 1. A path that does not
    // fit is cut: "texts/English" in 8 bytes gives "texts/E", as 5 characters, the '/' and one
    // more fill the 7 usable places.
    for (int i = depth - 1; i >= 0 && at + 1 < size; --i) {
        if (i != depth - 1) out[at++] = '/';
        std::size_t n = std::min(std::strlen(chain[i]->name), size - 1 - at);
        std::memcpy(out + at, chain[i]->name, n);
        at += n;
    }
    out[std::min(at, size - 1)] = '\0';
}

// Equal means the same second, or an incoming time later by exactly the daylight shift, so that a
// copy stamped on the other side of a clock change still counts as the same version.
bool timesMatch(uint32_t recorded, uint32_t incoming) {
    return incoming == recorded || incoming == recorded + kFileTimeDaylightShift;
}

// Counts only meetings with an existing file: true when the newcomer replaced it, false when it
// was dropped. New names are not counted here.
void countMerge(bool updated) {
    std::lock_guard<std::mutex> guard(g_counterLock);
    if (updated) ++g_counters.updates;
    else ++g_counters.discards;
}

// ---- Callbacks ----

struct Registered {
    Registered* next;
    Registered* previous;
    char pattern[kFolderCachePathSize];
    // registerCallback fills at most one of the two pointers and leaves the other null; the queue
    // and its key rely on that to tell the kinds apart.
    FolderCacheCallback callback;
    FolderCacheCallbackEx callbackEx;
    int reasons;
};

struct Queued {
    Queued* next;
    Queued* previous;
    FolderCacheCallback callback;
    FolderCacheCallbackEx callbackEx;
    // Set for extended callbacks only. Both this and the node may be cleared while the entry
    // waits, when the cache is destroyed or the node freed, so an extended callback has to accept
    // null for either.
    FolderCache* cache;
    FolderNode* node;
    char path[kFolderCachePathSize];
    int reason;
};

struct Callbacks {
    std::mutex lock;
    Registered* registered = nullptr;
    Queued* queue = nullptr;   // newest first
    int queued = 0;
    std::unordered_map<std::string, int> pending;   // path and callback -> entries queued
};

Callbacks& callbacks() {
    static Callbacks c;
    return c;
}

// Key of one path and callback pair: the path in folded case, a zero byte that cannot occur in a
// path, then the raw bytes of the function pointer. The reason is left out, and so are cache and
// node, which may be cleared while queued: the key built when the entry is taken off must equal
// the one built when it was added.
std::string queueKey(const Queued* q) {
    std::string key = q->path;
    for (char& c : key) c = char(nocase::fold(static_cast<unsigned char>(c)));
    const void* fn = q->callback ? reinterpret_cast<const void*>(q->callback) : reinterpret_cast<const void*>(q->callbackEx);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&fn), sizeof fn);
    return key;
}

// Queues one entry for each registration whose reasons and pattern fit. Nothing is run here;
// FolderCacheDoCallbacks does that later with no lock held. A function registered under two
// patterns that both match is queued twice, but the shared key makes it run once.
void queueCallbacks(FolderCache* cache, FolderNode* node, int reason, const char* path) {
    if (FolderCacheIsExcluded(path)) return;
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> guard(c.lock);
    for (Registered* r = c.registered; r; r = r->next) {
        if (!(r->reasons & reason) || !fileSpecMatch(r->pattern, path)) continue;
        auto* q = listAddNewMember(&c.queue, sizeof(Queued));
        if (!q) return;
        q->callback = r->callback;
        q->callbackEx = r->callbackEx;
        q->cache = r->callbackEx ? cache : nullptr;
        q->node = r->callbackEx ? node : nullptr;
        bufPrintf(q->path, sizeof q->path, "%s", path);
        q->reason = reason;
        ++c.queued;
        ++c.pending[queueKey(q)];
    }
}

// A node about to be freed must not reach an extended callback still queued for it.
void forgetQueuedNode(const FolderNode* node) {
    // Runs with the cache lock held, so the order is cache lock first, callback lock second. Code
    // that holds the callback lock must therefore not go for the cache lock.
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> guard(c.lock);
    for (Queued* q = c.queue; q; q = q->next)
        if (q->node == node) q->node = nullptr;
}

// ---- Name table ----

void nameTableAdd(FolderCache* cache, FolderNode* node, const std::string& path) {
    // Without a table there is nothing to keep up to date: the tree may be filled first, and
    // FolderCacheBuildNameTable then enters all of it at once.
    if (!cache->nameTable) return;
    stashAddPointer(cache->nameTable, stringCacheAdd(path.c_str()), node, true);
    node->flags |= kFolderNodeInNameTable;
}

// A node added on its own brings the folders it made on the way into the table with it.
void nameTableAddWithFolders(FolderCache* cache, FolderNode* node) {
    if (!cache->nameTable) return;
    // The climb stops at the first folder already in the table, which works because such a folder
    // has its own parents there too. With "a" known, adding "a/b/c.txt" enters the file, then
    // "a/b", and stops at "a".
    nameTableAdd(cache, node, nodePath(node));
    for (FolderNode* up = node->parent; up && !(up->flags & kFolderNodeInNameTable); up = up->parent)
        nameTableAdd(cache, up, nodePath(up));
}

// A null node is allowed for a node that has already been freed; then only the key goes. The path
// must be spelled with '/' as the keys are.
void nameTableRemove(FolderCache* cache, FolderNode* node, const char* path) {
    if (cache->nameTable) stashRemovePointer(cache->nameTable, path, nullptr);
    if (node) node->flags &= ~kFolderNodeInNameTable;
}

// Enters a list of siblings and everything below them. Nodes already in the table are entered
// again under the same path, so it can be run after each scan without first finding out what is
// new.
void buildNameTable(FolderCache* cache, FolderNode* first, const std::string& prefix) {
    for (FolderNode* n = first; n; n = n->next) {
        std::string path = prefix.empty() ? std::string(n->name) : prefix + "/" + n->name;
        nameTableAdd(cache, n, path);
        if (n->firstChild) buildNameTable(cache, n->firstChild, path);
    }
}

void FolderCacheBuildNameTable(FolderCache* cache) {
    // The lock is recursive because FolderCacheQuery and FolderCacheLocate build the table while
    // already holding it.
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    if (!cache->nameTable)
        cache->nameTable = stashTableCreateWithStringKeys(kFolderCacheNameTableSize, 0, __FILE__, __LINE__);
    buildNameTable(cache, cache->first, std::string());
}

// For throwing away a whole tree: it neither unlinks nodes nor touches the name table nor calls
// nodeDeleted. The next pointer is read before the node goes back to the pool. Use
// FolderNodeDelete for a node of a tree that lives on.
void freeTree(FolderNode* first) {
    for (FolderNode* n = first; n;) {
        FolderNode* next = n->next;
        freeTree(n->firstChild);
        forgetQueuedNode(n);
        freeNode(n);
        n = next;
    }
}

// ---- Scanning a data folder ----

struct ScanEntry {
    std::string name;
    bool isFolder;
    uint32_t attributes;
    // Keeps the low 32 bits of the disk's size, the width a tree node has for it.
    int32_t size;
    uint32_t time;
    std::vector<ScanEntry> children;
};

bool skippedFolder(const std::string& path) {
    for (const char* ending : kSkippedFolderEndings)
        if (nocase::endsWith(path.c_str(), ending)) return true;
    return false;
}

bool filteredOut(const char* name, bool topLevel) {
    std::lock_guard<std::mutex> guard(g_filter.lock);
    // The two modes reach differently: the skipped name is left out at every depth, the only name
    // counts just at the top of a data folder. With only "maps", the top folder "texts" is skipped
    // but "maps/texts" stays. Files are not filtered.
    if (g_filter.mode == kFolderFilterSkipName) return nocase::equal(name, g_filter.name.c_str());
    if (g_filter.mode == kFolderFilterOnlyName) return topLevel && !nocase::equal(name, g_filter.name.c_str());
    return false;
}

// Lists a disk folder tree, sorted by name as the siblings are, without touching the tree.
void collect(const std::string& folder, bool topLevel, std::vector<ScanEntry>& out) {
    if (skippedFolder(folder)) return;
    int slot = 0;
    FindFileData found{};
    if (!findFirstFileSafe((folder + "/*").c_str(), &slot, &found)) return;
    do {
        // Leaves out "." and "..", which would make the walk run in circles, and with them every
        // other name that begins with a dot.
        if (found.name[0] == '.') continue;
        bool folderEntry = found.attributes & kFileAttributeDirectory;
        if (folderEntry && filteredOut(found.name, topLevel)) continue;
        ScanEntry e{found.name, folderEntry, found.attributes, int32_t(uint32_t(found.size)),
                    fileTimeToSeconds(found.lastWriteTime), {}};
        out.push_back(std::move(e));
    } while (findNextFileSafe(slot, &found));
    findCloseSafe(slot);
    // The order must be the one FolderNodeAddPath compares by. Then each name is greater than the
    // last sibling and is appended after one comparison, instead of a walk along the list.
    std::sort(out.begin(), out.end(),
              [](const ScanEntry& a, const ScanEntry& b) { return nocase::compare(a.name.c_str(), b.name.c_str()) < 0; });
    // Goes deeper only after the search has been closed, so a deep tree does not hold one open
    // search for each level.
    for (ScanEntry& e : out)
        if (e.isFolder) collect(folder + "/" + e.name, false, e.children);
}

// Merges listed entries under parent, one component at a time so that the sibling hints
// make sorted additions cheap. Holds the cache lock.
void mergeEntries(FolderCache* cache, FolderNode** head, FolderNode** tail, FolderNode* parent,
                  const std::vector<ScanEntry>& entries, int location) {
    for (const ScanEntry& e : entries) {
        bool created = false;
        // The trailing '/' is what makes FolderNodeAddPath mark the node as a folder: after the
        // name it finds an empty rest, and adding an empty path answers the parent, which is the
        // folder itself.
        std::string name = e.isFolder ? e.name + "/" : e.name;
        FolderNode* node = FolderNodeAddPath(head, tail, parent, name.c_str(), e.time, e.size, location, -1, &created);
        {
            std::lock_guard<std::mutex> guard(g_counterLock);
            if (e.isFolder) ++g_counters.foldersScanned;
            else ++g_counters.filesScanned;
        }
        if (!node) continue;   // another place's copy stays
        if (e.isFolder) node->flags |= kFolderNodeFolder;
        else setAttributeBits(node, e.attributes, false);
        // Told only for nodes this merge made; a file whose copy was merely replaced keeps its
        // node and brings no call.
        if (created && cache->nodeCreated) cache->nodeCreated(cache, node);
        if (e.isFolder && isFolder(node))
            mergeEntries(cache, &node->firstChild, &node->lastChild, node, e.children, location);
    }
}

const char* folderName(FolderCache* cache, int location) {
    return location >= 0 && location < eaSize(&cache->folderNames) ? cache->folderNames[location] : nullptr;
}

void scanFolder(FolderCache* cache, const std::string& path, int location) {
    if (g_scanningOff.load()) return;
    std::vector<ScanEntry> entries;
    // The disk is listed before the lock is taken, so that lookups from other threads are not held
    // up by a slow walk; only the merge needs the tree.
    collect(path, true, entries);
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    mergeEntries(cache, &cache->first, &cache->last, nullptr, entries, location);
}

// Handed to the directory monitor with the watched folder and returned in userData, which is how a
// notice finds its cache and location again.
struct WatchUser {
    FolderCache* cache;
    int location;
};

// The watch is set before the scan. A file saved between the two is then reported by a notice, and
// if the scan has already seen it, time and size agree and nothing is reloaded; the other order
// would miss it. The folder's name is copied so that the lock is not held meanwhile.
void watchAndScan(FolderCache* cache, int location) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        const char* name = folderName(cache, location);
        if (!name) return;
        path = name;
    }
    auto* user = static_cast<WatchUser*>(std::malloc(sizeof(WatchUser)));
    if (user) *user = WatchUser{cache, location};
    // Not fatal: the folder is still scanned and its files are found, only later changes on disk
    // go unnoticed.
    if (!user || !dirMonAddDirectory(path.c_str(), user))
        consolePrintf("Error adding dirMon!  Dynamic reloading may not fully function.\n");
    scanFolder(cache, path, location);
    FolderCacheBuildNameTable(cache);
}

// ---- Archives ----

struct HogUser {
    FolderCache* cache;
    int location;
};
std::mutex g_hogUsersLock;
// Owns what the archive provider holds as a bare pointer for its change handlers, so an entry must
// stay until the provider can no longer call them.
std::vector<std::unique_ptr<HogUser>> g_hogUsers;

void hogEntryRemoved(void* user, const char* name) {
    auto* u = static_cast<HogUser*>(user);
    FolderCacheFileRemoved(u->cache, name);
}

void hogEntryChanged(void* user, const char* name, uint32_t size, uint32_t time) {
    auto* u = static_cast<HogUser*>(user);
    const FileArchiveProvider* p = fileArchiveProvider();
    // The location is the archive index with all bits inverted, so ~ gives the index back: -1 is
    // archive 0, -3 is archive 2. The entry is looked up anew by name, and is -1 when the provider
    // has no findEntry.
    int entry = p && p->findEntry ? p->findEntry(~u->location, name) : -1;
    FolderCacheFileUpdated(name, 0, u->cache, u->location, entry, int32_t(size), time);
}

const FileArchiveChangeHandlers kHogHandlers{&hogEntryRemoved, &hogEntryChanged};

// ---- Disk lookups of the file-system mode ----

struct Override {
    // Guards the table and the contents of its nodes. There is one node for each path, filled
    // afresh by each successful lookup of that path, so its values hold only until the next one;
    // FolderCacheLocate copies them out under this lock.
    std::mutex lock;
    StashTable table = nullptr;
    std::vector<FolderNode*> nodes;
};
Override g_override;

// Holds the override lock while it fills the node; the caller copies what it needs under it.
FolderNode* overrideLookup(FolderCache* cache, const char* path) {
    std::vector<std::pair<std::string, int>> tries;
    // A path with a drive letter is tried exactly as given and belongs to no data folder.
    if (path[0] && path[1] == ':') {
        tries.emplace_back(path, kFolderCacheDriveLocation);
    } else {
        // From the highest location down, and the first that exists is taken. That gives the same
        // winner as the tree, where the data folder with the higher location replaces the lower
        // one.
        for (int location = eaSize(&cache->folderNames) - 1; location >= 0; --location)
            if (const char* folder = folderName(cache, location)) {
                std::string base = folder;
                if (!base.empty() && base.back() == '/') base.pop_back();
                tries.emplace_back(base + "/" + path, location);
            }
    }
    for (const auto& [candidate, location] : tries) {
        char disk[kFileDiskPathSize];
        FsInfo info{};
        if (!fsStat(fileDiskPath(candidate.c_str(), disk, sizeof disk), &info)) continue;
        if (!g_override.table)
            g_override.table = stashTableCreateWithStringKeys(kFolderCacheOverrideTableSize, kStashCreateCopyKeys,
                                                              __FILE__, __LINE__);
        FolderNode* node = nullptr;
        if (!stashFindPointer(g_override.table, path, &node) || !node) {
            node = allocNode();
            // The name is the whole path and there is no parent, so writing out the node's path
            // yields the full game path just as for a node in the tree.
            node->name = stringCacheAdd(path);
            node->entryIndex = -1;
            stashAddPointer(g_override.table, path, node, true);
            g_override.nodes.push_back(node);
        }
        node->size = int32_t(uint32_t(info.size));
        node->time = info.modifyTime > 0 ? uint32_t(info.modifyTime) : 0;
        // Assigning the flags wipes the location kept in their low bits, so setLocation has to
        // come after this.
        node->flags = info.isDirectory ? kFolderNodeFolder : 0;
        if (info.userWritable) node->flags |= kFolderNodeWritable;
        setLocation(node, location);
        return node;
    }
    return nullptr;
}

// Paths are walked eight bytes at a time: every lookup does it. Bytes past the length read as 0.
uint64_t pathWord(const char* text, std::size_t length) {
    // Puts the first character in the lowest byte on any machine: "ab" reads as 0x6261. That way
    // the lowest set bit of a match belongs to the earliest character. The slow branch reads no
    // byte past the length, and its zero bytes match no separator.
    uint64_t w = 0;
    if (length >= 8) {
        std::memcpy(&w, text, 8);
    } else {
        for (std::size_t i = 0; i < length; ++i) w |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
        return w;
    }
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// The top bit of every byte of w that equals c (exact: no borrow between bytes).
uint64_t bytesEqualTo(uint64_t w, unsigned char c) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // The exclusive or turns an equal byte into 0. Adding 0x7F to the low seven bits sets the top
    // bit for anything but 0 and at most reaches 0xFE, so nothing carries over. Looking for '/'
    // (0x2F): a 0x2F becomes 0, then 0x7F, and inverted 0x80; a 0x2E becomes 1, then 0x80, and
    // after the final or and inversion 0.
    const uint64_t x = w ^ (0x0101010101010101ull * c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Prefixes are a few bytes: a loop beats a call.
bool sameBytes(const char* text, const std::string& what) {
    // Does not look for the end of text: the caller has to make sure that as many bytes as the
    // prefix has are there.
    for (std::size_t i = 0; i < what.size(); ++i)
        if (text[i] != what[i]) return false;
    return true;
}

// The start of an excluded path: an excluded prefix in any case.
bool excludedStart(const ExcludedList* list, const char* path) {
    for (const std::string& prefix : list->prefixes)
        if (!prefix.empty() && nocase::compareN(path, prefix.c_str(), prefix.size()) == 0) return true;
    return false;
}

// Inside the path only the all-lower and all-upper spellings after a '/' count (as strstr
// would find them); at is the index of a '/'.
bool excludedAt(const ExcludedList* list, const char* path, std::size_t length, std::size_t at) {
    // Counts the '/' itself, as the stored spellings begin with one. In "maps/d_x" the slash is at
    // 4, so 4 bytes remain and the 3 of "/d_" fit.
    const std::size_t rest = length - at;
    for (std::size_t i = 0; i < list->prefixes.size(); ++i) {
        if (list->prefixes[i].empty()) continue;
        const std::string& lower = list->lower[i];
        const std::string& upper = list->upper[i];
        if (lower.size() <= rest && sameBytes(path + at, lower)) return true;
        if (upper.size() <= rest && sameBytes(path + at, upper)) return true;
    }
    return false;
}

// One walk over a path, eight bytes at a time: whether it needs rewriting (a '\\' or a doubled
// '/', also across two words) and, only when it does not, whether it is excluded.
struct PathScan {
    bool rewrite = false;
    bool excluded = false;
};

PathScan scanPath(const ExcludedList* list, const char* path, std::size_t length) {
    PathScan scan;
    scan.excluded = excludedStart(list, path);
    // Says whether the previous word ended in '/'. The flag of that last byte is moved down to
    // where the flag of a first byte sits, so "maps/ab/" followed by "/x" is seen as a doubled
    // separator although the two lie in different words.
    uint64_t carry = 0;
    for (std::size_t base = 0; base < length; base += 8) {
        const uint64_t w = pathWord(path + base, length - base);
        const uint64_t slashes = bytesEqualTo(w, '/');
        // Shifting the flags by one byte puts each on the character after it, so a bit common to
        // both means two separators in a row. In "ab//" the flags of bytes 2 and 3 move to 3 and 4
        // and meet at byte 3. The exclusion answer may be incomplete on this way out, so the
        // caller has to test the rewritten path itself.
        if (bytesEqualTo(w, '\\') || (slashes & ((slashes << 8) | carry))) {
            scan.rewrite = true;
            return scan;
        }
        carry = slashes >> 56;
        for (uint64_t m = slashes; m && !scan.excluded; m &= m - 1) {
            // A flag is the top bit of its byte, so dividing its bit number by 8 gives the
            // character: the flag of byte 4 is bit 39, and 39 / 8 is 4. The loop then clears the
            // lowest flag to reach the next separator.
            const std::size_t at = base + std::size_t(std::countr_zero(m)) / 8;
            // Most separators are followed by nothing an excluded name starts with.
            if (at + 1 < length && list->afterSlash[static_cast<unsigned char>(path[at + 1])])
                scan.excluded = excludedAt(list, path, length, at);
        }
    }
    return scan;
}

// The plain form of the same test, byte by byte, for paths that scanPath has not judged: those
// just rewritten, and those FolderCacheIsExcluded is asked about.
bool excludedIn(const ExcludedList* list, const char* path, std::size_t length) {
    if (excludedStart(list, path)) return true;
    for (std::size_t at = 0; at < length; ++at)
        if (path[at] == '/' && excludedAt(list, path, length, at)) return true;
    return false;
}

// The query's own form of the path: '/' separators, no doubled ones, no leading one. A path
// already in that form is used where it lies; any other is rewritten into out. Null for an
// excluded path and for one too long to be a game path; else *lookLength is the answer's
// length, so the name table need not measure it again.
const char* queryPath(const char* path, char* out, std::size_t* lookLength) {
    // Stops measuring at the limit, so an overlong path costs no more than that. A length below it
    // also means that out, which has kFolderCachePathSize bytes, is large enough, since rewriting
    // never makes a path longer.
    std::size_t length = strnlen(path, std::size_t(kFolderCachePathSize));
    if (length >= std::size_t(kFolderCachePathSize)) return nullptr;
    const ExcludedList* list = excluded().get();
    const PathScan scan = scanPath(list, path, length);
    const char* look = path;
    if (scan.rewrite) {
        char* w = out;
        for (std::size_t i = 0; i < length; ++i) {
            char c = path[i] == '\\' ? '/' : path[i];
            // Compares with what has been written, not with what was read, so mixed separators
            // collapse as well: "maps\/a.txt" becomes "maps/a.txt".
            if (c == '/' && w > out && w[-1] == '/') continue;
            *w++ = c;
        }
        *w = '\0';
        look = out;
        length = std::size_t(w - out);
        if (excludedIn(list, look, length)) return nullptr;
    } else if (scan.excluded) {
        return nullptr;
    }
    // One step is enough: doubled separators are gone by now, whether there were none or the
    // rewriting removed them. It comes after the exclusion test, which treats a leading '/' like
    // any other.
    if (look[0] == '/') {
        ++look;
        --length;
    }
    *lookLength = length;
    return look;
}

// Joins the node's path to its place. A drive path is complete already; a data folder gives its
// name; an archive gives its path and a ':', so a file in "piggs/a.pigg" reads
// "piggs/a.pigg:/texts/b.ms". The caller holds the cache lock, which guards the names.
char* realPathLocked(FolderCache* cache, char* buffer, FolderNode* node, std::size_t size) {
    int location = locationOf(node);
    if (location == kFolderCacheDriveLocation) {
        writeNodePath(node, buffer, size);
        return buffer;
    }
    const char* base = nullptr;
    if (location >= 0) {
        base = cache ? folderName(cache, location) : nullptr;
    } else {
        int archive = ~location;
        base = cache && archive < eaSize(&cache->archiveNames) ? cache->archiveNames[archive] : nullptr;
    }
    std::size_t n = base ? std::strlen(base) : 0;
    if (n && base[n - 1] == '/') --n;
    // Keeps two bytes free, for the separator and the terminator, however long the folder's name
    // is.
    n = std::min(n, size > 2 ? size - 2 : 0);
    if (n) std::memcpy(buffer, base, n);
    if (n + 1 < size) {
        buffer[n] = '/';
        writeNodePath(node, buffer + n + 1, size - n - 1);
    } else if (size) {
        buffer[std::min(n, size - 1)] = '\0';
    }
    return buffer;
}

// The caller holds the cache lock and, in file-system mode, the disk-lookup lock as well, and must
// go on holding them while it reads the node.
FolderNode* queryLocked(FolderCache* cache, const char* look, std::size_t length) {
    if (g_pigMode.load() == kPigModeFileSystem) return overrideLookup(cache, look);
    StashElement element = nullptr;
    if (!cache->nameTable || !stashFindElementWithLength(cache->nameTable, look, length, &element)) return nullptr;
    return static_cast<FolderNode*>(stashElementGetValue(element));
}

bool onMainThread() { return threadCurrentId() == g_mainThread.load(); }

// ---- Applying changes ----

// Puts back the copy that a removed file hid: from the other data folders and then the
// archives, in the order a fresh merge would meet them, so that its rules choose again.
void restoreOtherCopies(FolderCache* cache, const std::string& path, int exceptLocation) {
    // The folder names are copied out because the disk is asked and FolderCacheFileUpdated called
    // without the cache lock. Folders come in rising order, so a copy in location 1 takes over
    // from one just put back from location 0.
    std::vector<std::pair<std::string, int>> folders;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        for (int location = 0; location < eaSize(&cache->folderNames); ++location)
            if (location != exceptLocation && cache->folderNames[location])
                folders.emplace_back(cache->folderNames[location], location);
    }
    for (const auto& [folder, location] : folders) {
        std::string base = folder;
        if (!base.empty() && base.back() == '/') base.pop_back();
        char disk[kFileDiskPathSize];
        FsInfo info{};
        if (!fsStat(fileDiskPath((base + "/" + path).c_str(), disk, sizeof disk), &info) || info.isDirectory) continue;
        uint32_t attributes = info.userWritable ? 0 : kFileAttributeReadOnly;
        FolderCacheFileUpdated(path.c_str(), attributes, cache, location, -1, int32_t(uint32_t(info.size)),
                               uint32_t(info.modifyTime));
    }
    const FileArchiveProvider* p = fileArchiveProvider();
    if (!p || !p->findEntry || !p->entryInfo) return;
    int archives;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        archives = eaSize(&cache->archiveNames);
    }
    for (int archive = 0; archive < archives; ++archive) {
        int entry = p->findEntry(archive, path.c_str());
        FileArchiveEntryInfo info{};
        if (entry < 0 || !p->entryInfo(archive, entry, &info) || !info.name) continue;
        // The time stored in the archive goes along, so the merge can weigh this copy against one
        // just restored from disk. Archive i has location -1 - i, the same number as ~i.
        FolderCacheFileUpdated(path.c_str(), 0, cache, -1 - archive, entry, int32_t(info.size), info.time);
    }
}

// A file gone from one data folder: its node goes only when that folder's copy was the one
// seen, and another place's copy then takes its place.
void removeFromLocation(FolderCache* cache, int location, const char* path) {
    bool ours = true;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        FolderNode* node = FolderNodeFind(cache->first, path);
        bool alone = eaSize(&cache->folderNames) == 1 && eaSize(&cache->archiveNames) == 0;
        // The tree shows a copy from somewhere else, so losing this hidden one changes nothing
        // that can be seen.
        if (node && !isFolder(node) && locationOf(node) != location) ours = false;
        // A folder that still holds entries of other places stays, and stays findable.
        if (node && isFolder(node) && node->firstChild && !alone) ours = false;
    }
    if (!ours) return;
    // A path without a node comes this far too, since FolderCacheFileRemoved has work to do for
    // names containing '~'. Both calls run without the lock, as they take it themselves.
    FolderCacheFileRemoved(cache, path);
    restoreOtherCopies(cache, path, location);
}

void markLocation(FolderNode* first, int location, std::vector<FolderNode*>& marked) {
    for (FolderNode* n = first; n; n = n->next) {
        // First step of a mark and sweep: each node that came from this folder's disk is marked,
        // the new listing clears the marks of what it finds, and collectStale gathers the rest.
        // Archive entries have an index of 0 or more and are left alone.
        if (locationOf(n) == location && n->entryIndex < 0) {
            n->flags |= kFolderNodeResync;
            marked.push_back(n);
        }
        markLocation(n->firstChild, location, marked);
    }
}

void collectStale(FolderNode* first, int location, std::vector<std::string>& files, std::vector<std::string>& folders) {
    for (FolderNode* n = first; n; n = n->next) {
        // Children before their folder, so the list of folders comes out deepest first. Paths are
        // collected rather than nodes because removing one file may free its parents as well.
        collectStale(n->firstChild, location, files, folders);
        if (!(n->flags & kFolderNodeResync)) continue;
        n->flags &= ~kFolderNodeResync;
        (isFolder(n) ? folders : files).push_back(nodePath(n));
    }
}

void updateFromScan(FolderCache* cache, const std::string& prefix, const std::vector<ScanEntry>& entries, int location) {
    for (const ScanEntry& e : entries) {
        std::string path = prefix.empty() ? e.name : prefix + "/" + e.name;
        FolderCacheFileUpdated(path.c_str(), e.attributes, cache, location, -1, e.size, e.time);
        {
            std::lock_guard<std::recursive_mutex> guard(cache->lock);
            // Looked up again under the lock, as the update may have made the node, replaced its
            // contents or kept another place's copy. In each case the path exists on disk, so it
            // must not be swept.
            if (FolderNode* node = FolderNodeFind(cache->first, path.c_str())) node->flags &= ~kFolderNodeResync;
        }
        if (e.isFolder) updateFromScan(cache, path, e.children, location);
    }
}

// After lost notices: the folder's part of the tree is made equal to its disk again, with the
// reload callbacks of what changed.
void rescanFolder(FolderCache* cache, int location) {
    std::string folder;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        const char* name = folderName(cache, location);
        if (!name) return;
        folder = name;
        std::vector<FolderNode*> marked;
        markLocation(cache->first, location, marked);
    }
    std::vector<ScanEntry> entries;
    if (!g_scanningOff.load()) collect(folder, true, entries);
    updateFromScan(cache, std::string(), entries, location);
    std::vector<std::string> files, folders;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        collectStale(cache->first, location, files, folders);
    }
    for (const std::string& path : files) {
        // Removing the last file of a folder also removes the folder, so some of the folders
        // gathered above may be gone when their turn comes; hence the new lookup and the null test
        // below.
        FolderCacheFileRemoved(cache, path.c_str());
        restoreOtherCopies(cache, path, location);
    }
    // Deepest first: a folder goes once nothing is left in it.
    for (const std::string& path : folders) {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        FolderNode* node = FolderNodeFind(cache->first, path.c_str());
        // A folder with entries left holds files from other places and stays.
        if (node && !node->firstChild) FolderNodeDelete(cache, node, false);
    }
}

// A folder a notice reports as new, scanned at once when the cache asks for it (and it has only
// the one data folder).
void scanNewFolder(FolderCache* cache, const char* disk, const char* relative, int location) {
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        bool alone = eaSize(&cache->folderNames) == 1 && eaSize(&cache->archiveNames) == 0;
        if (!cache->scanNewFolders || !alone) return;
    }
    std::vector<ScanEntry> entries;
    // Listed before the lock is taken. The folder is not the top of a data folder, so the "only
    // this name" filter does not apply to what lies in it.
    collect(disk, false, entries);
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    FolderNode* node = FolderNodeFind(cache->first, relative);
    if (!node || !isFolder(node)) return;
    mergeEntries(cache, &node->firstChild, &node->lastChild, node, entries, location);
    // mergeEntries changes only the tree; without this the new files could not be found by name.
    if (cache->nameTable) buildNameTable(cache, node->firstChild, nodePath(node));
}

// Applies one notice, but trusts the disk rather than the notice for what is there now: after any
// removal the path is looked at again, so a file that was deleted and written anew ends up as an
// update. Names that are empty or not proper game paths are dropped.
void applyNotice(DirMonFolder* dm, bool* hogChanged) {
    auto* user = static_cast<WatchUser*>(dm->userData);
    if (!user || !fileIsSafeGamePath(dm->name) || !dm->name[0]) return;
    FolderCache* cache = user->cache;
    std::string full = std::string(dm->path) + "/" + dm->name;
    char canonical[kFileDiskPathSize];
    fileGetCanonicalPath(full.c_str(), canonical, sizeof canonical);
    std::size_t folderLength = std::strlen(dm->path);
    const char* relative = dm->name;
    // Cuts the data folder off the canonical path, which leaves the game path in the disk's letter
    // case: with the folder "data", "data/texts/A.ms" gives "texts/A.ms". If the canonical path
    // does not begin with the folder, the name from the notice is used.
    if (std::strlen(canonical) > folderLength && nocase::compareN(canonical, dm->path, folderLength) == 0) {
        relative = canonical + folderLength;
        while (*relative == '/') ++relative;
    }
    if (nocase::endsWith(relative, ".hogg")) *hogChanged = true;
    if (dm->removal) removeFromLocation(cache, user->location, dm->name);
    FsInfo info{};
    if (fsStat(canonical, &info)) {
        uint32_t attributes = (info.isDirectory ? kFileAttributeDirectory : 0) | (info.userWritable ? 0 : kFileAttributeReadOnly);
        FolderCacheFileUpdated(relative, attributes, cache, user->location, -1, int32_t(uint32_t(info.size)),
                               info.modifyTime > 0 ? uint32_t(info.modifyTime) : 0);
        if (info.isDirectory && dm->addition) scanNewFolder(cache, canonical, relative, user->location);
    } else if (!(dm->removal && nocase::equal(relative, dm->name))) {
        // Reached when the file is not on disk: it vanished after a notice of a change, or its
        // canonical spelling differs from the name already removed above.
        removeFromLocation(cache, user->location, relative);
    }
}

}  // namespace

// ---- Life ----

FolderCache* FolderCacheCreate() {
    auto* cache = new FolderCache();
    uint32_t none = 0;
    // Takes effect only while no id is stored, so a cache created later from another thread does
    // not move the work of applying changes there.
    g_mainThread.compare_exchange_strong(none, threadCurrentId());
    g_theCache.store(cache);
    errorSetIgnoreListHook([](const char* const** prefixes) {
        int count = 0;
        *prefixes = FolderCacheGetExcludedPrefixes(&count);
        return count;
    });
    return cache;
}

void FolderCacheDestroy(FolderCache* cache) {
    if (!cache) return;
    {
        // The block ends before the cache is deleted, since the lock is a member of it and must
        // have been released by then.
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        for (int i = 0; i < eaSize(&cache->folderNames); ++i) {
            if (!cache->folderNames[i]) continue;
            dirMonRemoveFolder(cache->folderNames[i]);
            std::free(cache->folderNames[i]);
        }
        for (int i = 0; i < eaSize(&cache->archiveNames); ++i) std::free(cache->archiveNames[i]);
        freeTree(cache->first);
        cache->first = cache->last = nullptr;
        stashTableDestroy(cache->nameTable);
        cache->nameTable = nullptr;
        eaDestroy(&cache->folderNames);
        eaDestroy(&cache->archiveNames);
    }
    {
        Callbacks& c = callbacks();
        std::lock_guard<std::mutex> guard(c.lock);
        // Entries already queued still run, but extended callbacks among them get a null cache;
        // freeTree has already cleared their nodes.
        for (Queued* q = c.queue; q; q = q->next)
            if (q->cache == cache) q->cache = nullptr;
    }
    FolderCache* expected = cache;
    // Cleared only if it still names this cache: a newer one may have been created meanwhile and
    // stays current.
    g_theCache.compare_exchange_strong(expected, nullptr);
    delete cache;
}

void FolderCacheAddFolder(int location, FolderCache* cache, const char* path) {
    // A location has to fit the signed 16 bits kept in a node's flags, and negative values stand
    // for archives.
    if (!cache || !path || location < 0 || location > INT16_MAX) return;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        if (folderName(cache, location)) return;
        eaSet(&cache->folderNames, strdup(path), location);
    }
    // In file-system mode the name alone is enough, as lookups ask the disk directly.
    // FolderCacheSetMode does the watch and the scan for it later if a tree is wanted.
    if (g_pigMode.load() == kPigModeFileSystem) return;
    watchAndScan(cache, location);
}

void FolderCacheAddArchive(FolderCache* cache, int archive, int location) {
    const FileArchiveProvider* p = fileArchiveProvider();
    // Index and location must describe the same archive: 0 goes with -1, 1 with -2. The rest of
    // the code derives one from the other with ~.
    if (!cache || !p || location >= 0 || ~location != archive) return;
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    if (archive < eaSize(&cache->archiveNames) && cache->archiveNames[archive]) return;
    const char* archivePath = p->archivePath ? p->archivePath(archive) : nullptr;
    // The ':' ends the archive's part of a real path, where realPathLocked adds '/' and the game
    // path.
    std::string name = std::string(archivePath ? archivePath : "") + ":";
    eaSet(&cache->archiveNames, strdup(name.c_str()), archive);
    if (p->acquire) p->acquire(archive);
    int count = p->entryCount ? p->entryCount(archive) : 0;
    for (int i = 0; i < count; ++i) {
        FileArchiveEntryInfo info{};
        // Names that would climb out of the data folders are refused like missing ones.
        if (!p->entryInfo || !p->entryInfo(archive, i, &info) || !info.name || !info.name[0] ||
            !fileIsSafeGamePath(info.name)) {
            std::lock_guard<std::mutex> counters(g_counterLock);
            ++g_counters.archiveEntriesSkipped;
            continue;
        }
        bool created = false;
        FolderNode* node = FolderNodeAddPath(&cache->first, &cache->last, nullptr, info.name, info.time,
                                             int32_t(info.size), location, i, &created);
        // Null means that a copy from another place stays in the tree, or that the path was
        // refused; the table already points to the right node or needs none.
        if (!node) continue;
        nameTableAddWithFolders(cache, node);
        if (created && cache->nodeCreated) cache->nodeCreated(cache, node);
    }
    if (p->setChangeHandlers) {
        auto user = std::make_unique<HogUser>(HogUser{cache, location});
        // If the provider takes the handlers it keeps this pointer, so ownership moves to
        // g_hogUsers; if not, the object is freed at the end of the block.
        if (p->setChangeHandlers(archive, &kHogHandlers, user.get())) {
            std::lock_guard<std::mutex> users(g_hogUsersLock);
            g_hogUsers.push_back(std::move(user));
        }
    }
    if (p->release) p->release(archive);
    std::lock_guard<std::mutex> counters(g_counterLock);
    // Merges done while an archive loads are not changes, so both counts start again from here.
    g_counters.updates = g_counters.discards = 0;
}

void FolderCacheAddAllArchives(FolderCache* cache) {
    const FileArchiveProvider* p = fileArchiveProvider();
    if (!cache || !p || !p->archiveCount || g_pigMode.load() == kPigModeFileSystem) return;
    int count = p->archiveCount();
    for (int i = 0; i < count; ++i) FolderCacheAddArchive(cache, i, -1 - i);
}

int FolderCacheAddNewArchives(FolderCache* cache) {
    const FileArchiveProvider* p = fileArchiveProvider();
    if (!cache || !p || !p->addNewArchives || !p->archiveCount || g_pigMode.load() == kPigModeFileSystem) return 0;
    int added = p->addNewArchives();
    int count = p->archiveCount();
    // New archives sit at the end of the provider's list: with 5 in all and 2 added, those are 3
    // and 4. The lower bound guards against a count smaller than the number added.
    for (int i = std::max(0, count - added); i < count; ++i) FolderCacheAddArchive(cache, i, ~i);
    return added;
}

int FolderCacheGetMode() { return g_pigMode.load(); }

void FolderCacheSetMode(int mode) {
    int old = g_pigMode.exchange(mode);
    FolderCache* cache = g_theCache.load();
    // Only the step from file-system mode to semi-production builds a tree here; any other change
    // just stores the mode.
    if (old != kPigModeFileSystem || mode != kPigModeSemiProduction || !cache) return;
    // Folders named while there was no tree get their watch and scan now.
    int count;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        count = eaSize(&cache->folderNames);
    }
    for (int location = 0; location < count; ++location) watchAndScan(cache, location);
    FolderCacheAddAllArchives(cache);
}

void FolderCacheSetFileSystemOverride(FolderCache* cache, const char* folder) {
    g_pigMode.store(kPigModeFileSystem);
    if (!cache || !folder) return;
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    // The new folder takes the place of all earlier ones, as location 0.
    for (int i = 0; i < eaSize(&cache->folderNames); ++i) std::free(cache->folderNames[i]);
    eaSetSize(&cache->folderNames, 0);
    eaSet(&cache->folderNames, strdup(folder), 0);
}

// ---- Lookups ----

FolderNode* FolderCacheQuery(FolderCache* cache, const char* path) {
    if (!cache || !path) return nullptr;
    // Done before the cache lock is taken, because applying changes may run reload callbacks, and
    // those must find no lock held.
    if (g_updates.load()) FolderCacheProcessChanges();
    char buffer[kFolderCachePathSize];
    std::size_t length = 0;
    const char* look = queryPath(path, buffer, &length);
    if (!look) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    // Built at the first lookup that needs it, if no folder scan has done so before.
    if (!cache->nameTable && g_pigMode.load() != kPigModeFileSystem) FolderCacheBuildNameTable(cache);
    if (g_pigMode.load() == kPigModeFileSystem) {
        std::lock_guard<std::mutex> override(g_override.lock);
        return overrideLookup(cache, look);
    }
    return queryLocked(cache, look, length);
}

char* FolderCacheGetRealPath(char* buffer, FolderNode* node, std::size_t size) {
    if (!buffer || !size) return buffer;
    buffer[0] = '\0';
    if (!node) return buffer;
    FolderCache* cache = g_theCache.load();
    if (!cache) return realPathLocked(nullptr, buffer, node, size);
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    return realPathLocked(cache, buffer, node, size);
}

// Answers with copies made under the locks, so unlike the node from FolderCacheQuery the result
// stays valid when another thread changes the tree right after.
bool FolderCacheLocate(FolderCache* cache, const char* path, char* realPath, std::size_t size,
                       FolderCacheFileInfo* info) {
    if (!cache || !path) return false;
    bool fileSystem = g_pigMode.load() == kPigModeFileSystem;
    // Pending changes first, outside the lock: applying them runs reload callbacks.
    if (g_updates.load()) FolderCacheProcessChanges();
    char buffer[kFolderCachePathSize];
    std::size_t length = 0;
    const char* look = queryPath(path, buffer, &length);
    if (!look) return false;
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    if (!cache->nameTable && !fileSystem) FolderCacheBuildNameTable(cache);
    // Needed only in file-system mode, so it is set up unlocked. It is taken after the cache lock,
    // the order every user of both must keep.
    std::unique_lock<std::mutex> override(g_override.lock, std::defer_lock);
    if (fileSystem) override.lock();
    FolderNode* node = queryLocked(cache, look, length);
    if (!node) return false;
    if (info) *info = FolderCacheFileInfo{locationOf(node), node->entryIndex, node->size, node->time, isFolder(node)};
    if (realPath && size) realPathLocked(cache, realPath, node, size);
    return true;
}

// ---- Changes ----

void FolderCacheSetUpdates(bool on) { g_updates.store(on); }

bool FolderCacheUpdatesOn() { return g_updates.load(); }

int FolderCacheProcessChanges() {
    // Other threads go straight on to their lookup and see the changes once the main thread has
    // applied them.
    if (!onMainThread()) return 0;
    if (g_processing.fetch_add(1) != 0) {
        g_processing.fetch_sub(1);
        return 1;
    }
    bool hogChanged = false;
    for (;;) {
        DirMonFolder* overflow = nullptr;
        DirMonFolder* dm = dirMonCheckDirs(&overflow);
        if (dm) applyNotice(dm, &hogChanged);
        if (overflow) {
            // Notices were lost: the folder is scanned again, so the tree matches its disk.
            consolePrintf("ERROR reading directory changes! ");
            consolePrintf("Rebuilding directory cache!\n");
            if (auto* user = static_cast<WatchUser*>(overflow->userData)) rescanFolder(user->cache, user->location);
            g_processing.fetch_sub(1);
            // Leaves early, so callbacks queued by the rescan wait for the next call.
            return 1;
        }
        if (!dm) break;
    }
    const FileArchiveProvider* p = fileArchiveProvider();
    FolderCache* cache = g_theCache.load();
    if (hogChanged && p && p->acquire && p->release && cache) {
        // Only the count is read under the lock. The provider is called without it, since its
        // change handlers enter this cache again and take the lock themselves.
        int archives;
        {
            std::lock_guard<std::recursive_mutex> guard(cache->lock);
            archives = eaSize(&cache->archiveNames);
        }
        for (int i = 0; i < archives; ++i) {
            p->acquire(i);
            p->release(i);
        }
    }
    // While deferral is on, entries pile up until FolderCacheDoCallbacks is called directly or
    // deferral is turned off.
    if (!g_deferCallbacks.load()) FolderCacheDoCallbacks();
    g_processing.fetch_sub(1);
    return 0;
}

void FolderCacheDoCallbacks() {
    // A call from within a callback, or from a second thread, returns at once; the loop already
    // running picks up whatever has been queued in the meantime.
    if (g_inCallbacks.exchange(true)) return;
    Callbacks& c = callbacks();
    for (;;) {
        Queued* q;
        bool older;
        {
            // Held only while one entry is taken off, so a callback is free to query files,
            // register callbacks or cause new entries.
            std::lock_guard<std::mutex> guard(c.lock);
            q = c.queue;
            if (!q) break;
            c.queue = q->next;
            if (c.queue) c.queue->previous = nullptr;
            q->next = q->previous = nullptr;
            --c.queued;
            auto it = c.pending.find(queueKey(q));
            // The count says how many entries of the pair are still waiting. With three queued it
            // falls to 2 and 1, and both entries are skipped; at 0 the third, the oldest, runs and
            // the key is erased.
            older = it != c.pending.end() && --it->second > 0;
            if (it != c.pending.end() && it->second <= 0) c.pending.erase(it);
        }
        // Everything still queued is older: a pair queued again runs once, at its oldest place.
        if (!older) {
            errorResetCallSites();
            if (q->callbackEx) q->callbackEx(q->cache, q->node, q->path, q->reason);
            else if (q->callback) q->callback(q->path, q->reason);
        }
        std::lock_guard<std::mutex> guard(c.lock);
        listFreeMember(static_cast<Queued**>(nullptr), q);
    }
    g_inCallbacks.store(false);
}

void FolderCacheSetDeferCallbacks(bool on) { g_deferCallbacks.store(on); }

namespace {

// Does not look for an equal registration already there: a second one only queues more entries,
// which the shared key folds into one call. A pattern longer than the field is cut.
void registerCallback(int reasons, const char* pattern, FolderCacheCallback callback, FolderCacheCallbackEx callbackEx) {
    if (!pattern) return;
    // Data kept in memory shared between clients is not reloaded.
    if (sharedMemoryGetMode() == kSharedMemoryOn && !(reasons & kFolderCacheReasonSharedMemory)) return;
    Callbacks& c = callbacks();
    std::lock_guard<std::mutex> guard(c.lock);
    auto* r = listAddNewMember(&c.registered, sizeof(Registered));
    if (!r) return;
    bufPrintf(r->pattern, sizeof r->pattern, "%s", pattern);
    r->callback = callback;
    r->callbackEx = callbackEx;
    r->reasons = reasons;
}

}  // namespace

void FolderCacheSetCallback(int reasons, const char* pattern, FolderCacheCallback callback) {
    registerCallback(reasons, pattern, callback, nullptr);
}

void FolderCacheSetCallbackEx(int reasons, const char* pattern, FolderCacheCallbackEx callback) {
    registerCallback(reasons, pattern, nullptr, callback);
}

void FolderCacheFileUpdated(const char* path, uint32_t attributes, FolderCache* cache, int location, int entryIndex,
                            int32_t size, uint32_t time) {
    if (!cache || !path || !fileIsSafeGamePath(path)) return;
    FolderNode* node;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        node = FolderNodeFind(cache->first, path);
        if (node) {
            setAttributeBits(node, attributes, false);
            // The differences are unsigned, so one comparison for each direction is enough and a
            // negative one simply wraps to a large number that does not match.
            bool sameTime = time == node->time || time - node->time == kFileTimeDaylightShift ||
                            node->time - time == kFileTimeDaylightShift;
            // The same contents as before: the attributes have been refreshed and the time is
            // brought into line, but nothing is merged and no reload is queued. Notices that
            // repeat themselves end here.
            if (sameTime && size == node->size) {
                node->time = time;
                return;
            }
        }
        bool created = false;
        node = FolderNodeAddPath(&cache->first, &cache->last, nullptr, path, time, size, location, entryIndex, &created);
        // Another place's copy remains the one seen, so nobody has to reload.
        if (!node) return;
        setAttributeBits(node, attributes, true);
        if (created && cache->nodeCreated) cache->nodeCreated(cache, node);
        nameTableAddWithFolders(cache, node);
        // Folders enter the tree and the name table but bring no reload callbacks.
        if (attributes & kFileAttributeDirectory) return;
    }
    // After the block, so that the cache lock is released before patterns are matched and entries
    // queued.
    queueCallbacks(cache, node, kFolderCacheReasonUpdated, path);
}

void FolderCacheFileRemoved(FolderCache* cache, const char* path) {
    if (!cache || !path) return;
    std::string name = path;
    for (char& c : name)
        if (c == '\\') c = '/';
    bool queueRemoval = false;
    {
        std::lock_guard<std::recursive_mutex> guard(cache->lock);
        bool alone = eaSize(&cache->folderNames) == 1 && eaSize(&cache->archiveNames) == 0;
        FolderNode* node = FolderNodeFind(cache->first, name.c_str());
        // A folder that still has entries goes only when there is a single data folder and no
        // archive: then its contents must be gone with it, whereas otherwise they may come from
        // another place.
        if (node && (!node->firstChild || alone)) {
            // Read before the deletion, which frees the node. Only files cause a removal callback.
            queueRemoval = !isFolder(node);
            FolderNodeDelete(cache, node, true);
            node = nullptr;
        } else if (!node && alone && name.find('~') != std::string::npos) {
            // An editor's temporary name: the parent folder is made equal to its disk again.
            std::size_t slash = name.rfind('/');
            std::string parentPath = slash == std::string::npos ? std::string() : name.substr(0, slash);
            FolderNode* parent = parentPath.empty() ? nullptr : FolderNodeFind(cache->first, parentPath.c_str());
            FolderNode* first = parentPath.empty() ? cache->first : parent ? parent->firstChild : nullptr;
            // Marks every sibling, clears the mark of each name the disk still lists, and deletes
            // those left marked. Saving "menu.ms" through "menu~1.ms" may report only the
            // temporary name, and this finds which real entries went with it.
            for (FolderNode* n = first; n; n = n->next) n->flags |= kFolderNodeResync;
            std::string disk = std::string(cache->folderNames[0]) + (parentPath.empty() ? "" : "/" + parentPath);
            if (FsDir* dir = fsDirOpen(disk.c_str())) {
                FsDirEntry e;
                while (fsDirNext(dir, &e))
                    for (FolderNode* n = first; n; n = n->next)
                        if (nocase::equal(n->name, e.name)) n->flags &= ~kFolderNodeResync;
                fsDirClose(dir);
            }
            for (FolderNode* n = first; n;) {
                // Read first, because the deletion frees n. Parents are not pruned here, so the
                // rest of the list stays in place during the loop.
                FolderNode* next = n->next;
                if (n->flags & kFolderNodeResync) FolderNodeDelete(cache, n, false);
                n = next;
            }
        }
        nameTableRemove(cache, node, name.c_str());
    }
    // The node is gone by now, so an extended callback gets null for it and has to work from the
    // path.
    if (queueRemoval) queueCallbacks(cache, nullptr, kFolderCacheReasonDeleted, name.c_str());
}

void FolderCachePrintCallback(const char* path, int) { consolePrintf("FolderCacheCallback on : %s\n", path); }

// ---- Excluded prefixes and scanning switches ----

namespace {

// Replaces the list with an edited copy of it.
template <class Edit>
void editExcluded(Edit edit) {
    Excluded& e = excluded();
    // Makes sure there is a list to copy. It must come before the guard, because get() takes the
    // same lock, which is not recursive, when it publishes the built-in list.
    e.get();
    std::lock_guard<std::mutex> guard(e.lock);
    std::vector<std::string> prefixes = e.current.load()->prefixes;
    edit(prefixes);
    e.publish(std::move(prefixes));
}

}  // namespace

void FolderCacheAddExcludedPrefixes() {
    editExcluded([](std::vector<std::string>& prefixes) {
        // Brings back the built-in entries after they were removed, without doubling those present
        // and within the limit on entries.
        for (const char* p : kBuiltInExcluded)
            if (std::find(prefixes.begin(), prefixes.end(), p) == prefixes.end() &&
                prefixes.size() < std::size_t(kFolderCacheMaxExcluded))
                prefixes.emplace_back(p);
    });
}

void FolderCacheAddExcludedPrefix(const char* prefix) {
    if (!prefix) return;
    editExcluded([prefix](std::vector<std::string>& prefixes) {
        // A full list stays as it is, without a message.
        if (prefixes.size() < std::size_t(kFolderCacheMaxExcluded)) prefixes.emplace_back(prefix);
    });
}

void FolderCacheRemoveExcludedPrefix(const char* prefix) {
    if (!prefix) return;
    editExcluded([prefix](std::vector<std::string>& prefixes) {
        // Compared without regard to case, and each matching entry goes, so a prefix added twice
        // is gone after one call.
        prefixes.erase(std::remove_if(prefixes.begin(), prefixes.end(),
                                      [&](const std::string& p) { return nocase::equal(p.c_str(), prefix); }),
                       prefixes.end());
    });
}

void FolderCacheSetDevelopmentData() {
    consolePrintf("Using development data (d_).\n");
    // Needs no new scan: scans and archives enter excluded names into the tree like any other, and
    // the prefixes only hide them from lookups and from reload callbacks.
    FolderCacheRemoveExcludedPrefix("d_");
}

bool FolderCacheIsExcluded(const char* path) {
    if (!path) return false;
    return excludedIn(excluded().get(), path, std::strlen(path));
}

// Looks at the beginning only, where FolderCacheIsExcluded also finds a prefix after any '/':
// "maps/d_x" is excluded by that one but not by this.
bool FolderCacheStartsWithExcluded(const char* path) {
    if (!path) return false;
    for (const std::string& prefix : excluded().get()->prefixes)
        if (!prefix.empty() && nocase::startsWith(path, prefix.c_str())) return true;
    return false;
}

const char* const* FolderCacheGetExcludedPrefixes(int* count) {
    // The array belongs to this version of the list. It stays readable after a later edit, but
    // goes on showing the old prefixes.
    const ExcludedList* list = excluded().get();
    if (count) *count = int(list->view.size());
    return list->view.data();
}

// Data folders added from now on are still watched but not listed.
void FolderCacheDisableScanning() { g_scanningOff.store(true); }

void FolderCacheSetFolderFilter(int mode, const char* name) {
    std::lock_guard<std::mutex> guard(g_filter.lock);
    // An unknown mode or a missing name turns the filter off. The filter is read during scans, so
    // what is already in the tree does not change.
    bool keeps = (mode == kFolderFilterSkipName || mode == kFolderFilterOnlyName) && name;
    g_filter.mode = keeps ? mode : kFolderFilterNone;
    g_filter.name = keeps ? name : "";
}

void FolderCacheSetScanNewFolders(FolderCache* cache, bool on) {
    if (cache) cache->scanNewFolders = on;
}

// ---- Nodes ----

FolderNode* FolderNodeAddPath(FolderNode** head, FolderNode** tail, FolderNode* parent, const char* path,
                              uint32_t time, int32_t size, int location, int entryIndex, bool* created) {
    // Handles one component for each call and recurses for the rest, keeping siblings sorted
    // without regard to case. Answers the node for the last component, or null when the path is
    // refused or an existing copy stays. It takes no lock; for a cache's tree the caller holds the
    // cache lock.
    if (created) *created = false;
    if (!head || !tail || !path) return nullptr;
    while (*path == '/' || *path == '\\') ++path;
    if (path[0] == '.' && (path[1] == '/' || path[1] == '\\')) path += 2;
    // Ends the recursion for a path with a trailing '/': the folder made for the last component is
    // the answer.
    if (!*path) return parent;
    const char* separator = strFindSeparator(path);
    std::size_t length = separator ? std::size_t(separator - path) : std::strlen(path);
    if (!length || length >= std::size_t(kFolderCachePathSize)) return nullptr;
    char component[kFolderCachePathSize];
    std::memcpy(component, path, length);
    component[length] = '\0';
    // Refuses components that would climb out of the tree, and names with ':', which belong to
    // drives and to real paths inside archives.
    if (!std::strcmp(component, "..") || std::strchr(component, ':')) return nullptr;
    const char* rest = separator ? separator + 1 : nullptr;

    FolderNode* existing = nullptr;
    FolderNode* before = nullptr;   // insert in front of it; null appends
    FolderNode* hint = *tail;
    // The last sibling is tried first, so names arriving in order cost one comparison each. With
    // "a" and "c" present, "d" is appended at once; "b" is smaller than "c", so the list is walked
    // and "b" goes in front of "c".
    int vsHint = hint ? nocase::compare(component, hint->name) : -1;
    if (hint && vsHint > 0) {
        before = nullptr;
    } else if (hint && vsHint == 0) {
        existing = hint;
    } else {
        for (FolderNode* n = *head; n; n = n->next) {
            int c = nocase::compare(component, n->name);
            if (c == 0) {
                existing = n;
                break;
            }
            if (c < 0) {
                before = n;
                break;
            }
        }
    }

    if (existing) {
        if (isFolder(existing)) {
            if (!rest) return existing;
            return FolderNodeAddPath(&existing->firstChild, &existing->lastChild, existing, rest, time, size, location,
                                     entryIndex, created);
        }
        if (rest) {
            // The node was known as a plain entry, but now something lies below it, so it becomes
            // a folder.
            existing->flags |= kFolderNodeFolder;
            return FolderNodeAddPath(&existing->firstChild, &existing->lastChild, existing, rest, time, size, location,
                                     entryIndex, created);
        }
        int d = location, r = locationOf(existing);
        bool replace;
        if (d < 0 && r < 0) {
            replace = d == r;
            if (!replace) {
                consolePrintf("Warning: duplicate file in two pigs: %s\n", nodePath(existing).c_str());
                // Lower locations belong to later archives: archive 2 is -3 and replaces the copy
                // of archive 0, which is -1. The same archive reporting its file again simply
                // replaces its own data.
                replace = d < r;   // the archive added later
            }
        } else if (d < 0) {
            // An archive's copy takes over from one on disk only if both have the same time, that
            // is, hold the same version. A file on disk with another time stays in front of the
            // archive.
            replace = timesMatch(existing->time, time);
        } else if (r < 0) {
            // The same rule seen from the other side, for a disk file that meets an archive's
            // copy, so whether folders or archives are added first does not decide which kind of
            // copy wins.
            replace = !timesMatch(existing->time, time);
        } else {
            replace = d >= r;   // the folder with the higher location: "./piggs" over "./data"
        }
        countMerge(replace);
        if (!replace) return nullptr;
        // Time, size, entry index and location describe one copy and have to change together;
        // readers use the location to build the path and the index to find the entry.
        existing->time = time;
        existing->size = size;
        existing->entryIndex = entryIndex;
        setLocation(existing, location);
        return existing;
    }

    FolderNode* node = allocNode();
    node->parent = parent;
    // Until its own entry is met, a folder made on the way carries the time, size, entry index and
    // location of the file that brought it in.
    node->name = stringCacheAdd(component);
    node->time = time;
    node->size = size;
    node->entryIndex = entryIndex;
    setLocation(node, location);
    if (before) {
        node->next = before;
        node->prev = before->prev;
        if (before->prev) before->prev->next = node;
        else *head = node;
        before->prev = node;
    } else {
        node->prev = *tail;
        if (*tail) (*tail)->next = node;
        else *head = node;
        *tail = node;
    }
    if (rest) {
        node->flags |= kFolderNodeFolder;
        // The inner call gets no created pointer, as it would report on the leaf alone; making
        // this folder already counts as a creation.
        FolderNode* leaf = FolderNodeAddPath(&node->firstChild, &node->lastChild, node, rest, time, size, location,
                                             entryIndex, nullptr);
        if (created) *created = true;
        return leaf;
    }
    if (created) *created = true;
    return node;
}

// Takes no lock, so the caller holds the cache lock for the search and for as long as it uses the
// node. Both separators are accepted, repeated ones count as one, and an empty path finds nothing.
FolderNode* FolderNodeFind(FolderNode* first, const char* path) {
    if (!path) return nullptr;
    FolderNode* level = first;
    FolderNode* found = nullptr;
    const char* at = path;
    while (*at) {
        while (*at == '/' || *at == '\\') ++at;
        if (!*at) break;
        const char* end = at;
        while (*end && *end != '/' && *end != '\\') ++end;
        std::size_t length = std::size_t(end - at);
        found = nullptr;
        for (FolderNode* n = level; n; n = n->next) {
            // The lengths are compared first, because a comparison of only the first characters
            // would let "text" match "texts".
            if (std::strlen(n->name) == length && nocase::compareN(n->name, at, length) == 0) {
                found = n;
                break;
            }
        }
        if (!found) return nullptr;
        level = found->firstChild;
        at = end;
    }
    return found;
}

// Children go first and without pruning; otherwise removing the last child would delete this very
// node in the middle of the work. With prune set, parents left empty are removed as well, up to
// the first that still holds something.
void FolderNodeDelete(FolderCache* cache, FolderNode* node, bool prune) {
    if (!cache || !node) return;
    std::lock_guard<std::recursive_mutex> guard(cache->lock);
    while (node->firstChild) FolderNodeDelete(cache, node->firstChild, false);
    // Must happen while the node still has its parent and name, since its key is built from them.
    if (node->flags & kFolderNodeInNameTable) nameTableRemove(cache, node, nodePath(node).c_str());
    FolderNode* parent = node->parent;
    FolderNode** head = parent ? &parent->firstChild : &cache->first;
    FolderNode** tail = parent ? &parent->lastChild : &cache->last;
    if (node->prev) node->prev->next = node->next;
    else if (*head == node) *head = node->next;
    if (node->next) node->next->prev = node->prev;
    else if (*tail == node) *tail = node->prev;
    // Called when the node is out of its sibling list but not yet freed, so the handler can still
    // read its name and parent; it must not keep the pointer.
    if (cache->nodeDeleted) cache->nodeDeleted(cache, node);
    forgetQueuedNode(node);
    freeNode(node);
    if (prune && parent && !parent->firstChild) FolderNodeDelete(cache, parent, true);
}

void FolderCacheDeleteNode(FolderCache* cache, FolderNode* node) { FolderNodeDelete(cache, node, true); }

// The callback steers the walk: 1 goes on into the entry's children, 2 ends the whole walk at
// every level, and anything else passes over the children but continues with the next sibling. The
// answer is 2 if it was stopped and 1 otherwise.
int folderNodeWalk(FolderNode* first, FolderNodeWalkCallback callback, void* user, const char* prefix) {
    std::string folder = prefix ? prefix : "";
    // The next pointer is read after the callback, so a callback must not delete the node it is
    // given.
    for (FolderNode* n = first; n; n = n->next) {
        int result = callback(user, n, folder.c_str());
        if (result == 2) return 2;
        if (result == 1 && n->firstChild) {
            std::string below = folder.empty() ? std::string(n->name) : folder + "/" + n->name;
            if (folderNodeWalk(n->firstChild, callback, user, below.c_str()) == 2) return 2;
        }
    }
    return 1;
}

// Follows the same answers as folderNodeWalk, for callers that do not need the folder's path.
int FolderNodeVisit(FolderNode* first, int (*callback)(FolderNode* node)) {
    for (FolderNode* n = first; n; n = n->next) {
        int result = callback(n);
        if (result == 2) return 2;
        if (result == 1 && n->firstChild && FolderNodeVisit(n->firstChild, callback) == 2) return 2;
    }
    return 1;
}

char* FolderNodeGetPath(FolderNode* node, char* buffer, std::size_t size) {
    if (!buffer || !size) return buffer;
    if (node) writeNodePath(node, buffer, size);
    else buffer[0] = '\0';
    return buffer;
}

// A null node answers 0, which is also the first data folder, so callers that care must test the
// node first.
int FolderNodeGetLocation(const FolderNode* node) { return node ? locationOf(node) : 0; }

int FolderNodeGetArchiveIndex(const FolderNode* node) {
    int location = node ? locationOf(node) : 0;
    // The drive location has to be ruled out by name, or it would be turned into an archive index.
    // Disk nodes give -1, and location -3 gives archive 2.
    return location < 0 && location != kFolderCacheDriveLocation ? ~location : -1;
}

const char* strFindSeparator(const char* text) {
    if (!text) return nullptr;
    for (; *text; ++text)
        if (*text == '/' || *text == '\\') return text;
    return nullptr;
}

FolderCacheCounters FolderCacheGetCounters() {
    std::lock_guard<std::mutex> guard(g_counterLock);
    return g_counters;
}

// Puts the process-wide state back to its starting values. It does not destroy a cache, and no
// other thread may be using this code meanwhile, because lists and nodes that readers hold without
// a lock are freed.
void FolderCacheResetForTests() {
    g_pigMode.store(kPigModeFileSystem);
    g_updates.store(true);
    g_deferCallbacks.store(false);
    g_scanningOff.store(false);
    g_processing.store(0);
    g_inCallbacks.store(false);
    g_mainThread.store(0);
    {
        std::lock_guard<std::mutex> guard(g_counterLock);
        g_counters = FolderCacheCounters{};
    }
    {
        Excluded& e = excluded();
        std::lock_guard<std::mutex> guard(e.lock);
        // Cleared before the lists are freed, so the pointer never names a freed one; the next
        // get() publishes the built-in list again.
        e.current.store(nullptr);
        e.versions.clear();
    }
    FolderCacheSetFolderFilter(kFolderFilterNone, nullptr);
    {
        Callbacks& c = callbacks();
        std::lock_guard<std::mutex> guard(c.lock);
        while (c.queue) listFreeMember(&c.queue, c.queue);
        while (c.registered) listFreeMember(&c.registered, c.registered);
        c.queued = 0;
        c.pending.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_override.lock);
        // These nodes are not in any tree, so this list is the only way to give them back to the
        // pool.
        for (FolderNode* n : g_override.nodes) freeNode(n);
        g_override.nodes.clear();
        stashTableDestroy(g_override.table);
        g_override.table = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(g_hogUsersLock);
        // After this the archive provider must not call the change handlers any more, since the
        // objects they were given are gone.
        g_hogUsers.clear();
    }
}
