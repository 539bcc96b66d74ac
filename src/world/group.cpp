// Group definitions, group files and the world record.
#include "world/group.h"
#include "core/standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "entity/entmotion.h"
#include "file/conprint.h"
#include "net/crypt.h"
#include "system/error.h"
#include "world/grid.h"
#include "world/groupbounds.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/texlibindex.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

// Keeps the group definitions of a world: files hold slots of defs, a name table finds defs by
// base name, and root references place them in the world. The functions work on the current
// GroupInfo, the world's own unless groupInfoSetCurrent chose another, and create its name table
// and pools on demand. A def comes from a pool, takes a slot in a file and then gets a name; edits
// are marked with stamps from one rising counter shared by defs, files and references. Teardown
// runs from references to files to tables to pools, because each step still needs what the later
// ones destroy.
uint32_t groupChangeFlags;

namespace {

GroupInfo g_world;
// Not null at any time: groupInfoSetCurrent turns null into the world, and groupInfoDestroy
// switches back to it.
GroupInfo* g_current = &g_world;

// Name prefixes of generated names, in the order groupMakeUniqueName tries them.
constexpr const char* kUniquePrefixes[] = {"grpsound", "grplite", "grpcubemap", "grpvolume", "grpfog", "grpa", "grp"};
constexpr const char kLibraryWord[] = "object_library";
constexpr const char kNamelessText[] = "NAMELESS";

// Fills in just what is absent, so it can run before every access and again after groupInfoInit
// has reset the record. The string pool is left out; groupAllocString makes it at the first
// string.
void ensureInit(GroupInfo* g) {
    if (!g->defNames) g->defNames = stashTableCreateWithStringKeys(kStashMinSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    if (!g->defPool) {
        g->defPool = createMemoryPool("groupDefNew", __FILE__, __LINE__);
        initMemoryPool(g->defPool, sizeof(GroupDef), kGroupDefPoolChunk);
    }
    if (!g->matPool) {
        g->matPool = createMemoryPool("groupInfoInit", __FILE__, __LINE__);
        initMemoryPool(g->matPool, sizeof(Mat4), kGroupMatPoolChunk);
    }
}

GroupInfo* current() {
    ensureInit(g_current);
    return g_current;
}

// The caller owns the copy and must free it; null gives an empty string, not null.
char* dupSlashes(const char* text) {
    char* copy = strdup(text ? text : "");
    for (char* c = copy; *c; ++c)
        if (*c == '\\') *c = '/';
    return copy;
}

// Case-insensitive equality that takes '/' and '\' as the same character.
bool samePath(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned ca = nocase::fold(static_cast<unsigned char>(*a == '\\' ? '/' : *a));
        unsigned cb = nocase::fold(static_cast<unsigned char>(*b == '\\' ? '/' : *b));
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// A library file's name from the word "object_library" on, else the whole name.
const char* libraryPart(const char* name) {
    const char* at = strstri(name, kLibraryWord);
    return at ? at : name;
}

// groupFileNew adds to the current info, so g has to be the current one here.
GroupFile* firstFile(GroupInfo* g) { return g->fileCount ? g->files[0] : groupFileNew(); }

// Makes room for slot index in the file's list; new slots are empty.
void fileGrowTo(GroupFile* file, int count) {
    if (count <= file->count) return;
    if (count > file->defCapacity) {
        // Capacity doubles from 4, so asking for 9 slots in an empty list allocates 16.
        int cap = file->defCapacity ? file->defCapacity : 4;
        while (cap < count) cap *= 2;
        file->defs = static_cast<GroupDef**>(std::realloc(file->defs, sizeof(GroupDef*) * size_t(cap)));
        // realloc leaves the added tail unset, while groupDefAtIndex and destroyFile take a null
        // slot as empty. Since count does not shrink, slots between count and capacity stay null
        // until used.
        std::memset(file->defs + file->defCapacity, 0, sizeof(GroupDef*) * size_t(cap - file->defCapacity));
        file->defCapacity = cap;
    }
    file->count = count;
}

// The slot and the def's file and fileIndex have to agree; groupDefAddName and destroyFile compare
// them to tell whether a def really belongs to a list.
void fileAppend(GroupFile* file, GroupDef* def) {
    const int index = file->count;
    fileGrowTo(file, index + 1);
    file->defs[index] = def;
    def->fileIndex = index;
    def->file = file;
}

// A null source gives the identity matrix, so an entry made here has a matrix of its own in either
// case.
Mat4* newMat(GroupInfo* g, const Mat4 from) {
    Mat4* m = static_cast<Mat4*>(mpAlloc(g->matPool));
    if (from)
        std::memcpy(m, from, sizeof(Mat4));
    else
        identityMat4(*m);
    return m;
}

// The matrices go back to g's pool, so g must be the info the def was built in. Afterwards the def
// has no children, and a second call does nothing.
void freeEntries(GroupInfo* g, GroupDef* def) {
    for (int i = 0; i < def->count; ++i) mpFree(g->matPool, def->entries[i].mat);
    std::free(def->entries);
    def->entries = nullptr;
    def->count = 0;
}

// Gives dst its own child list and matrices, copied from src's.
void copyEntries(GroupInfo* g, GroupDef* dst, const GroupDef* src) {
    // The old pointer is dropped without being freed: callers have just copied the whole src
    // record over dst, so it is still src's list.
    dst->entries = nullptr;
    dst->count = 0;
    if (src->count <= 0) return;
    dst->entries = static_cast<GroupEnt*>(std::calloc(size_t(src->count), sizeof(GroupEnt)));
    for (int i = 0; i < src->count; ++i) {
        dst->entries[i] = src->entries[i];
        dst->entries[i].mat = newMat(g, src->entries[i].mat ? *src->entries[i].mat : nullptr);
    }
    dst->count = src->count;
}

// What a freed def gives back besides its placements: texture-word composite, properties,
// texture swaps, drawing lists and physics shape.
void releaseFeatures(GroupDef* def) {
    groupDefReleaseComposite(def);
    groupDefFreeProperties(def);
    groupDefFreeTexSwaps(def);
    for (void**& list : def->drawLists) eaDestroy(&list);
    eaDestroy(&def->lodModels);
    if (def->physicsShape && VTR_HOOK_INSTALLED(worldSvcPhysics(), releaseDefShape)) worldSvcPhysics().releaseDefShape(def);
}

// Keeps only the slot, the name and the file of a freed def.
void clearKeepingSlot(GroupDef* def) {
    // The record stays in its file's slot, so the indexes of the other defs do not move. Zeroing
    // the rest also leaves the in-use state off.
    const int32_t index = def->fileIndex;
    const char* name = def->name;
    GroupFile* file = def->file;
    std::memset(def, 0, sizeof *def);
    def->fileIndex = index;
    def->name = name;
    def->file = file;
}

// Whether walking down from d meets target (d itself included).
bool reaches(GroupDef* d, const GroupDef* target, uint32_t walk) {
    if (d == target) return true;
    for (int i = 0; i < d->count; ++i) {
        GroupDef* child = d->entries[i].def;
        if (!child) continue;
        uint32_t saved;
        if (!groupWalkEnter(child, d, walk, &saved)) continue;
        // The result is kept until groupWalkLeave has run, so the walk's mark is undone on the way
        // out of a successful search too.
        const bool found = reaches(child, target, walk);
        groupWalkLeave(child, saved);
        if (found) return true;
    }
    return false;
}

// Counts placements below d, not d itself, so callers add one for a matching root. If d places a
// group twice and that group places target once, the answer is 2, provided groupWalkEnter admits
// both.
int countPlacements(GroupDef* d, const GroupDef* target, uint32_t walk) {
    int n = 0;
    for (int i = 0; i < d->count; ++i) {
        GroupDef* child = d->entries[i].def;
        if (!child) continue;
        uint32_t saved;
        if (!groupWalkEnter(child, d, walk, &saved)) continue;
        n += (child == target) + countPlacements(child, target, walk);
        groupWalkLeave(child, saved);
    }
    return n;
}

// One walk number serves all the roots, and the search stops at the first root that leads to def.
// Empty reference slots and references without a def are passed over.
bool reachedFromRoots(GroupInfo* g, const GroupDef* def) {
    const uint32_t walk = groupWalkBegin();
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* ref = g->refs[i];
        if (!ref || !ref->def) continue;
        uint32_t saved;
        if (!groupWalkEnter(ref->def, nullptr, walk, &saved)) continue;
        const bool found = reaches(ref->def, def, walk);
        groupWalkLeave(ref->def, saved);
        if (found) return true;
    }
    return false;
}

template <class CountModel>
int sumModels(GroupDef* d, uint32_t walk, CountModel count) {
    int n = 0;
    // A model whose trick carries the editor-visible flag adds nothing, but the children of its
    // def are still counted.
    if (d->model && !(d->model->trick && (d->model->trick->flags1 & kTrickEditorVisible))) n += count(d->model);
    for (int i = 0; i < d->count; ++i) {
        GroupDef* child = d->entries[i].def;
        if (!child) continue;
        uint32_t saved;
        if (!groupWalkEnter(child, d, walk, &saved)) continue;
        n += sumModels(child, walk, count);
        groupWalkLeave(child, saved);
    }
    return n;
}

template <class CountModel>
int subtreeModels(const GroupDef* def, CountModel count) {
    if (!def) return 0;
    // The walk functions take a writable def, hence the cast; groupWalkLeave gets back the saved
    // value once the count is done.
    GroupDef* d = const_cast<GroupDef*>(def);
    const uint32_t walk = groupWalkBegin();
    uint32_t saved;
    if (!groupWalkEnter(d, nullptr, walk, &saved)) return 0;
    const int n = sumModels(d, walk, count);
    groupWalkLeave(d, saved);
    return n;
}

// A def of a file being thrown away: everything it owns, then the record itself.
void destroyDef(GroupInfo* g, GroupDef* def) {
    // The name table is not touched here, so its entries for these defs must go too: the callers
    // that drop whole files run destroyTables afterwards.
    freeEntries(g, def);
    releaseFeatures(def);
    mpFree(g->defPool, def);
}

void destroyFile(GroupInfo* g, GroupFile* file) {
    if (!file) return;
    // A slot may be null, or hold a def whose file pointer names another file; that def is left
    // for its own file, so it is not freed twice.
    for (int i = 0; i < file->count; ++i)
        if (file->defs[i] && file->defs[i]->file == file) destroyDef(g, file->defs[i]);
    std::free(file->defs);
    std::free(file->shortName);
    std::free(file->fullName);
    std::free(file);
}

void destroyFiles(GroupInfo* g) {
    for (int i = 0; i < g->fileCount; ++i) destroyFile(g, g->files[i]);
    std::free(g->files);
    g->files = nullptr;
    g->fileCount = g->fileMax = 0;
}

void destroyRefs(GroupInfo* g) {
    // Runs to refMax rather than refCount; groupRefNew zeroes the unused tail, so those slots are
    // skipped as null.
    for (int i = 0; i < g->refMax; ++i) {
        DefTracker* ref = g->refs[i];
        if (!ref) continue;
        trackerClose(ref);
        std::free(ref);
    }
    std::free(g->refs);
    g->refs = nullptr;
    g->refCount = g->refMax = 0;
}

// Def names are keys inside defNames and group strings live in stringPool, so after this no def's
// name or sound text may be read.
void destroyTables(GroupInfo* g) {
    stashTableDestroy(g->defNames);
    g->defNames = nullptr;
    mpDestroy(g->stringPool);
    g->stringPool = nullptr;
    std::free(g->receivedNames);
    g->receivedNames = nullptr;
    g->receivedCount = 0;
}

// Runs an optional service hook that takes no arguments; an uninstalled one is skipped.
template <class Fn>
void call(Fn fn) {
    if (fn) fn();
}

}  // namespace

GroupInfo* groupWorldInfo() { return &g_world; }
GroupInfo* groupInfo() { return current(); }
void groupInfoSetCurrent(GroupInfo* info) { g_current = info ? info : &g_world; }

// Cuts after the last '/', so "maps/city/grp12" gives "grp12". A backslash does not count as a
// separator, and null gives an empty string.
const char* groupBaseName(const char* name) {
    if (!name) return "";
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// ---- Defs ----

GroupDef* groupDefNew(GroupFile* file) {
    GroupInfo* g = current();
    if (!file) file = firstFile(g);
    auto* def = static_cast<GroupDef*>(mpAlloc(g->defPool));
    def->file = file;
    // This is the slot the def would take next. For a file flagged as not loaded no slot is
    // filled, so the index is provisional until groupDefAddName puts the def in a real list.
    def->fileIndex = file->count;
    def->largestChild = -1;
    def->stateFlags = (1u << kGroupStateInUseShift) | ((file->flags & kGroupFileNotLoaded) ? kGroupStateNotLoaded : 0);
    def->editFlags = kGroupEditNew;
    if (!(file->flags & kGroupFileNotLoaded)) {
        fileAppend(file, def);
        // Just defs of the world itself are stamped at birth; in another info the first stamp
        // comes from a later edit or naming.
        if (g == &g_world) groupDefStamp(def);
    }
    return def;
}

// The def passed in is used when the slot is empty; if the slot is taken, the def already there is
// returned and the argument is ignored. Index 5 in an empty file makes six slots, the first five
// null. The in-use state is not set here.
GroupDef* groupDefAtIndex(GroupDef* def, GroupFile* file, int index) {
    if (index < 0) return nullptr;
    GroupInfo* g = current();
    if (!file) file = firstFile(g);
    fileGrowTo(file, index + 1);
    if (!file->defs[index]) {
        if (!def) {
            def = static_cast<GroupDef*>(mpAlloc(g->defPool));
            def->largestChild = -1;
        }
        file->defs[index] = def;
    }
    GroupDef* d = file->defs[index];
    d->fileIndex = index;
    d->file = file;
    return d;
}

void groupDefSetName(const char* name, GroupDef* def) {
    if (!def || !name) return;
    GroupInfo* g = current();
    // The table is keyed by the last path part, so "a/oak" and "b/oak" share an entry and the def
    // named last is the one found.
    const char* base = groupBaseName(name);
    // A name entered again keeps the table's copy: updates re-add names all the time.
    StashElement element = nullptr;
    if (stashFindElement(g->defNames, base, &element))
        stashElementSetValue(element, def);
    else
        stashAddPointerAndGetElement(g->defNames, base, def, &element);
    // The def borrows the table's copy of the key: it must not free its name, and the name lasts
    // no longer than the entry.
    if (element) def->name = static_cast<const char*>(stashElementGetKey(element));
}

void groupDefAddName(const char* name, const char* fileName, GroupDef* def) {
    if (!def || !name) return;
    GroupInfo* g = current();
    groupDefSetName(name, def);

    GroupFile* target = fileName ? groupFileFindOrCreate(fileName) : firstFile(g);
    if (def->file != target) {
        GroupFile* old = def->file;
        const int oldIndex = def->fileIndex;
        // The recorded index alone is no proof: a def made in the placeholder file has an index
        // but no slot, and clearing that position could hit a different def.
        const bool inOldSlot = old && oldIndex >= 0 && oldIndex < old->count && old->defs[oldIndex] == def;
        // A def still waiting for its content moves to a fresh slot at the end of the target. It
        // keeps its not-loaded state, and its old slot, if it had one, becomes null.
        if (def->stateFlags & kGroupStateNotLoaded) {
            if (inOldSlot) old->defs[oldIndex] = nullptr;
            fileAppend(target, def);
            groupDefStamp(def);
        } else {
            // The slot lists stay dense: def takes a new slot in the target, and a def that is
            // not in use takes its old one.
            GroupDef* spare = groupDefNew(target);
            // The spare is there to swap slots. If def sits in slot 3 of the old file and the
            // target holds 5 defs, the spare is made for slot 5, def then takes slot 5 and the
            // spare moves to slot 3 of the old file.
            spare->stateFlags &= ~kGroupStateInUseMask;
            const int targetIndex = spare->fileIndex;
            // groupDefNew adds no slot in a file flagged as not loaded, so the list may still be
            // one short here.
            fileGrowTo(target, targetIndex + 1);
            target->defs[targetIndex] = def;
            def->file = target;
            def->fileIndex = targetIndex;
            if (inOldSlot) {
                old->defs[oldIndex] = spare;
                spare->file = old;
                spare->fileIndex = oldIndex;
            } else {
                // With no old slot to fill, the spare is listed nowhere and goes back to the pool;
                // def has already replaced it in the target.
                mpFree(g->defPool, spare);
            }
        }
    }
    // Comes last because the test reads both the def's name and the full name of its file, which
    // are settled only now.
    if (groupDefIsObjectLibraryOriginal(def) && VTR_HOOK_INSTALLED(worldSvcLoader(), addLibraryDef)) worldSvcLoader().addLibraryDef(def);
}

GroupDef* groupDefFind(const char* name) {
    if (!name) return nullptr;
    GroupDef* def = nullptr;
    stashFindPointer(current()->defNames, groupBaseName(name), &def);
    return def;
}

// Loads the def's library file when the name is unknown, then looks again. The result is still
// null if the loader knows no file for the name or the file did not define it.
GroupDef* groupDefFindWithLoad(const char* name) {
    GroupDef* def = groupDefFind(name);
    if (def || !name) return def;
    const WorldLoaderServices& loader = worldSvcLoader();
    const char* library = VTR_CALL_HOOK(loader, libraryFileOf, groupBaseName(name));
    if (!library) return nullptr;
    char text[kGroupPathSize];
    std::snprintf(text, sizeof text, "%s", library);
    char* dot = std::strrchr(text, '.');
    char* slash = std::strrchr(text, '/');
    // A dot counts as an extension only after the last slash: "object_library/trees/oak.geo" is
    // cut before ".geo", while "lib.v2/oak" keeps its dot.
    if (dot && (!slash || dot > slash)) *dot = 0;
    // Four characters and the terminating zero must still fit, otherwise the name is given up
    // rather than cut.
    if (std::strlen(text) + 4 >= sizeof text) return nullptr;
    std::strcat(text, ".txt");
    GroupFile* file = groupFileFindOrCreate(text);
    VTR_CALL_HOOK(loader, loadFile, file);
    groupRecalcFile(file);
    VTR_CALL_HOOK(loader, checkBounds, groupBaseName(name));
    return groupDefFind(name);
}

// Joins the file's short name and the def's name: oak in "object_library/trees/oak.txt" gives
// "trees/oak". A file without a directory part gives the bare name. Null comes back for a def that
// is not in use, so ask before the state is cleared.
const char* groupDefFullName(char* buffer, size_t size, const GroupDef* def) {
    if (!buffer || !size || !groupDefInUse(def)) return nullptr;
    const char* name = def->name ? def->name : "";
    const char* dir = def->file ? def->file->shortName : nullptr;
    if (dir && *dir)
        std::snprintf(buffer, size, "%s/%s", dir, name);
    else
        std::snprintf(buffer, size, "%s", name);
    return buffer;
}

bool groupDefIsObjectLibrary(const GroupDef* def) {
    // The file's full name must begin with the library word here, whereas file lookup accepts it
    // anywhere in a path. Names starting with "grp" are excluded, whatever file they are in.
    return groupDefInUse(def) && def->name && !nocase::startsWith(def->name, "grp") && def->file &&
           def->file->fullName && nocase::startsWith(def->file->fullName, kLibraryWord);
}

// The prefix has to stand at the start or right after a '/', in any letter case: prefix "grp" on
// "city/grpfoo" gives "foo". The result points into name and is null when there is no match.
const char* groupNameAfterPrefix(const char* prefix, const char* name) {
    if (!prefix || !name) return nullptr;
    const size_t n = std::strlen(prefix);
    if (nocase::startsWith(name, prefix)) return name + n;
    const std::string slashed = std::string("/") + prefix;
    if (const char* at = strstri(name, slashed.c_str())) return at + slashed.size();
    return nullptr;
}

bool groupDefIsObjectLibraryCopy(const GroupDef* def) {
    if (!groupDefIsObjectLibrary(def)) return false;
    const size_t n = std::strlen(def->name);
    // A trailing '&' marks a copy, so "oak&" is a copy and "oak" an original; the length test
    // keeps an empty name from being read before its start.
    return n && def->name[n - 1] == '&';
}

bool groupDefIsObjectLibraryOriginal(const GroupDef* def) {
    return groupDefIsObjectLibrary(def) && !groupDefIsObjectLibraryCopy(def);
}

// Def and file get the same new number, so a file's stamp is that of its latest stamped def. With
// noModify set the stamp still moves, and just the file's modified flag is held back.
void groupDefStamp(GroupDef* def) {
    if (!def) return;
    GroupInfo* g = current();
    const int32_t stamp = ++g->modCounter;
    def->version = stamp;
    if (def->file) {
        def->file->stamp = stamp;
        if (!g->noModify) def->file->flags |= kGroupFileModified;
    }
    def->stateFlags &= ~kGroupStateUnchanged;
}

void groupRefStamp(DefTracker* ref) {
    if (ref) ref->refStamp = ++current()->modCounter;
}

GroupEnt* groupDefAddChild(GroupDef* def, GroupDef* child, const Mat4 mat) {
    if (!def) return nullptr;
    GroupInfo* g = current();
    // The list grows by one entry and may move, so the returned entry, like any pointer into the
    // list, holds only until the next add or remove. The parent is not stamped here; that is up to
    // the caller.
    def->entries = static_cast<GroupEnt*>(std::realloc(def->entries, sizeof(GroupEnt) * size_t(def->count + 1)));
    GroupEnt* ent = &def->entries[def->count++];
    *ent = GroupEnt{};
    ent->mat = newMat(g, mat);
    ent->def = child;
    return ent;
}

// Later entries shift down by one, so a loop that removes must not advance its index. Null and
// out-of-range arguments are ignored, and the parent is not stamped.
void groupDefRemoveChild(GroupDef* def, int index) {
    if (!def || index < 0 || index >= def->count) return;
    mpFree(current()->matPool, def->entries[index].mat);
    std::memmove(def->entries + index, def->entries + index + 1, sizeof(GroupEnt) * size_t(def->count - index - 1));
    if (--def->count == 0) {
        std::free(def->entries);
        def->entries = nullptr;
    }
}

void groupDefFree(GroupDef* def, bool deleteReferences) {
    if (!def) return;
    GroupInfo* g = current();
    if (deleteReferences) groupDefStamp(def);
    char fullName[kGroupPathSize * 2];
    // The full name is taken now because groupDefFullName refuses a def once its in-use state is
    // cleared below; the messages about deleted references need it.
    if (!groupDefFullName(fullName, sizeof fullName, def)) std::snprintf(fullName, sizeof fullName, "%s", def->name ? def->name : "");

    for (int i = 0; i < def->count; ++i) {
        mpFree(g->matPool, def->entries[i].mat);
        def->entries[i].mat = nullptr;
    }
    // The name stays in the table while a root still leads to the def. Otherwise the entry goes,
    // but only if it points to this def, since another def may have taken the name over.
    if (def->name && !reachedFromRoots(g, def)) {
        GroupDef* named = nullptr;
        if (stashFindPointer(g->defNames, def->name, &named) && named == def) stashRemovePointer(g->defNames, def->name, nullptr);
    }
    std::free(def->entries);
    def->entries = nullptr;
    def->count = 0;
    def->stateFlags &= ~(kGroupStateInUseMask | kGroupStateUnchanged);

    if (deleteReferences) {
        for (int f = 0; f < g->fileCount; ++f) {
            GroupFile* file = g->files[f];
            for (int d = 0; d < file->count; ++d) {
                GroupDef* parent = file->defs[d];
                if (!groupDefInUse(parent)) continue;
                bool changed = false;
                for (int i = 0; i < parent->count;) {
                    // After a removal the same index is tested again, because the next entry has
                    // moved into it. With entries X, X, Y and X being freed, index 0 is handled
                    // twice before the loop reaches Y.
                    if (parent->entries[i].def != def) {
                        ++i;
                        continue;
                    }
                    groupDefRemoveChild(parent, i);
                    changed = true;
                    conPrintf("%s:\nDeleted reference %s\n", parent->name ? parent->name : "", fullName);
                    Errorf("%s:\nDeleted reference %s\n", parent->name ? parent->name : "", fullName);
                }
                // Trackers of the parent must see that its layout changed.
                if (changed) groupDefStamp(parent);
            }
        }
    }
    // The owned lists must be released before the record is zeroed, because that wipes the
    // pointers to them.
    releaseFeatures(def);
    clearKeepingSlot(def);
}

// Copies the whole record, then gives dst its own children, properties, texture swaps and model
// list. What dst held before is not released, so it should own nothing on entry. The drawing lists
// and the name remain shared with src.
void groupDefCopy(GroupDef* dst, const GroupDef* src) {
    if (!dst || !src || dst == src) return;
    GroupInfo* g = current();
    *dst = *src;
    // The physics shape stays with src; sharing the pointer would let two defs release it. The
    // walk mark is reset because it belongs to a walk through src.
    dst->physicsShape = nullptr;
    dst->physicsGrown = 0;
    dst->walkMark = 0;
    copyEntries(g, dst, src);
    dst->properties = nullptr;
    if (src->contentFlags & kGroupContentProperties) groupDefCopyProperties(dst, src);
    groupDefCopyTexSwaps(dst, src);
    dst->lodModels = nullptr;
    if (src->lodModels) eaCopy(reinterpret_cast<void***>(&dst->lodModels), reinterpret_cast<void***>(const_cast<Model***>(&src->lodModels)));
}

// Undoes groupDefCopy and releases just what that call duplicated; the drawing lists are still the
// source's. The record itself is not freed.
void groupDefFreeCopy(GroupDef* def) {
    if (!def) return;
    GroupInfo* g = current();
    freeEntries(g, def);
    groupDefFreeProperties(def);
    groupDefFreeTexSwaps(def);
    eaDestroy(&def->lodModels);
}

GroupDef* groupDefDuplicate(GroupDef* def) {
    if (!def) return nullptr;
    GroupInfo* g = current();
    GroupDef* copy = groupDefNew(firstFile(g));
    // The record copy below overwrites both fields; without restoring them the copy would claim
    // the original's slot.
    const int32_t index = copy->fileIndex;
    GroupFile* file = copy->file;
    *copy = *def;
    copy->fileIndex = index;
    copy->file = file;
    copy->name = nullptr;
    copy->physicsShape = nullptr;
    copy->physicsGrown = 0;
    copy->walkMark = 0;
    copy->properties = nullptr;
    copy->texSwaps = nullptr;
    copy->lodModels = nullptr;
    if (def->lodModels) eaCopy(reinterpret_cast<void***>(&copy->lodModels), reinterpret_cast<void***>(&def->lodModels));
    // The copy starts without drawing lists, since freeing it would otherwise destroy the
    // original's.
    for (void**& list : copy->drawLists) list = nullptr;
    copyEntries(g, copy, def);
    copy->stateFlags &= ~kGroupStateDuplicateClear;

    const char* prefix = "grp";
    // The first matching kind decides the prefix, so a sound group that is also a volume is named
    // "grpsound".
    if (def->stateFlags & kGroupStateSound) {
        prefix = "grpsound";
        // Cleared before setting because groupSetString writes into a buffer that is already
        // there, which at this point would be the original's.
        copy->soundName = nullptr;
        copy->soundScript = nullptr;
        if (def->soundName) groupSetString(&copy->soundName, def->soundName);
        if (def->soundScript) groupSetString(&copy->soundScript, def->soundScript);
    } else if (def->contentFlags & kGroupContentOmni) {
        prefix = "grplite";
    } else if (def->contentFlags & kGroupContentCubemap) {
        prefix = "grpcubemap";
    } else if (def->contentFlags & kGroupContentFog) {
        prefix = "grpfog";
    } else if (def->contentFlags & kGroupContentVolume) {
        prefix = "grpvolume";
    }
    char name[kGroupStringSize * 2];
    groupMakeUniqueName(name, sizeof name, prefix, def->name);
    groupDefAddName(name, nullptr, copy);
    groupDefStamp(copy);
    if (def->contentFlags & kGroupContentProperties) groupDefCopyProperties(copy, def);
    groupDefCopyTexSwaps(copy, def);
    groupDefAddMinimapTexture(copy, def);
    return copy;
}

// Finds a free name but does not reserve it: until the name is added to the table, another call
// may return the same one.
void groupMakeUniqueName(char* out, size_t size, const char* prefix, const char* oldName) {
    if (!out || !size) return;
    GroupInfo* g = current();
    const char* suffix = nullptr;
    if (oldName) {
        const char* base = groupBaseName(oldName);
        // The order matters: every listed prefix begins with "grp", so the bare "grp" must be
        // tried last or it would match first and hide the longer ones.
        for (const char* p : kUniquePrefixes) {
            if (!nocase::startsWith(base, p)) continue;
            // Just an underscore right after the prefix keeps the rest of the name. "grplite_lamp"
            // with the new prefix "grp" gives "grp_lamp", or "grp_lamp1" if that is taken;
            // "grplite7" has no such part and gets a number from the counter.
            if (base[std::strlen(p)] == '_') suffix = base + std::strlen(p) + 1;
            break;
        }
    }
    if (suffix) {
        std::snprintf(out, size, "%s_%s", prefix, suffix);
        for (int n = 1; groupDefFind(out); ++n) std::snprintf(out, size, "%s_%s%d", prefix, suffix, n);
        return;
    }
    do {
        std::snprintf(out, size, "%s%d", prefix, ++g->nameCounter);
    } while (groupDefFind(out));
}

// ---- Group strings ----

char* groupAllocString(char** field) {
    if (!field) return nullptr;
    // A field that already has a buffer keeps it, so its old text survives until overwritten.
    // Every buffer has the same fixed size.
    if (*field) return *field;
    GroupInfo* g = current();
    if (!g->stringPool) {
        g->stringPool = createMemoryPool("groupAllocString", __FILE__, __LINE__);
        initMemoryPool(g->stringPool, kGroupStringSize, kGroupStringPoolChunk);
    }
    *field = static_cast<char*>(mpAlloc(g->stringPool));
    return *field;
}

void groupFreeString(char** field) {
    if (!field || !*field) return;
    GroupInfo* g = current();
    if (g->stringPool) mpFree(g->stringPool, *field);
    *field = nullptr;
}

char* groupSetString(char** field, const char* text) {
    char* buffer = groupAllocString(field);
    if (!buffer) return nullptr;
    size_t n = text ? std::strlen(text) : 0;
    // Text is cut to leave room for the terminating zero. The loop looks at the first dropped
    // byte: if it continues a character, the cut moves back to that character's lead byte, which
    // is dropped as well.
    if (n > kGroupStringSize - 1) {
        n = kGroupStringSize - 1;
        // Never leave half a UTF-8 sequence at the end.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

// ---- Files ----

GroupFile* groupFileNew() {
    GroupInfo* g = current();
    if (g->fileCount == g->fileMax) {
        const int cap = g->fileMax ? g->fileMax * 2 : 4;
        g->files = static_cast<GroupFile**>(std::realloc(g->files, sizeof(GroupFile*) * size_t(cap)));
        g->fileMax = cap;
    }
    auto* file = static_cast<GroupFile*>(std::calloc(1, sizeof(GroupFile)));
    file->receivedIndex = -1;
    // A file's index is its position in the list. Growing the list moves the array but not the
    // files, so GroupFile pointers remain valid.
    file->index = g->fileCount;
    g->files[g->fileCount++] = file;
    return file;
}

// One shared holder for defs that have no loaded file yet. It is not in the file list, so searches
// and checksums pass it by, its index is -1, and teardown destroys it separately.
GroupFile* groupPlaceholderFile() {
    GroupInfo* g = current();
    if (!g->placeholderFile) {
        auto* file = static_cast<GroupFile*>(std::calloc(1, sizeof(GroupFile)));
        file->receivedIndex = -1;
        file->index = -1;
        file->flags = kGroupFileNotLoaded;
        g->placeholderFile = file;
    }
    return g->placeholderFile;
}

GroupFile* groupFileFind(const char* name) {
    if (!name) return nullptr;
    GroupInfo* g = current();
    // Cutting both names at the library word makes "c:/data/object_library/a.txt" and
    // "object_library\a.txt" the same file; names without that word are compared whole.
    const char* wanted = libraryPart(name);
    for (int i = 0; i < g->fileCount; ++i) {
        GroupFile* file = g->files[i];
        if (file->fullName && samePath(libraryPart(file->fullName), wanted)) return file;
    }
    return nullptr;
}

// A null name matches no file, so each such call makes another file with an empty name.
GroupFile* groupFileFindOrCreate(const char* name) {
    if (GroupFile* file = groupFileFind(name)) return file;
    GroupFile* file = groupFileNew();
    groupFileSetName(file, name);
    return file;
}

void groupFileSetName(GroupFile* file, const char* name) {
    if (!file) return;
    // The old strings go before the new one is copied, so name must not point into this file's own
    // fullName.
    std::free(file->fullName);
    std::free(file->shortName);
    file->fullName = dupSlashes(name);
    char* dir = strdup(file->fullName);
    if (char* slash = std::strrchr(dir, '/'))
        *slash = 0;
    else
        *dir = 0;
    // The short name is the directory below the library, or from "maps" on:
    // "object_library/trees/oak.txt" gives "trees", "c:/data/maps/city/a.txt" gives "maps/city",
    // and a bare "a.txt" gives an empty string.
    const char* from = dir;
    if (const char* lib = strstri(dir, "object_library/"))
        from = lib + std::strlen("object_library/");
    else if (const char* maps = strstri(dir, "maps"))
        from = maps;
    file->shortName = strdup(from);
    std::free(dir);
    file->receivedIndex = -1;
    GroupInfo* g = current();
    // Matching happens just when a file is named, so the received names must be set before that;
    // -1 means the file is not among them.
    for (int i = 0; name && i < g->receivedCount; ++i) {
        if (samePath(g->receivedNames[i], name)) {
            file->receivedIndex = i;
            break;
        }
    }
}

// Replaces the whole list with copies, cutting names that are too long for an entry. Files named
// earlier keep the index they found in the old list.
void groupSetReceivedNames(const char* const* names, int count) {
    GroupInfo* g = current();
    std::free(g->receivedNames);
    g->receivedNames = nullptr;
    g->receivedCount = 0;
    if (count <= 0) return;
    g->receivedNames = static_cast<char(*)[kGroupReceivedNameSize]>(std::calloc(size_t(count), kGroupReceivedNameSize));
    for (int i = 0; i < count; ++i) std::snprintf(g->receivedNames[i], kGroupReceivedNameSize, "%s", names[i] ? names[i] : "");
    g->receivedCount = count;
}

// ---- Root references ----

DefTracker* groupRefNew() {
    GroupInfo* g = current();
    if (g->refCount == g->refMax) {
        const int cap = g->refMax ? g->refMax * 2 : 4;
        g->refs = static_cast<DefTracker**>(std::realloc(g->refs, sizeof(DefTracker*) * size_t(cap)));
        std::memset(g->refs + g->refMax, 0, sizeof(DefTracker*) * size_t(cap - g->refMax));
        g->refMax = cap;
    }
    auto* ref = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
    identityMat4(ref->mat);
    // The id is the position in the reference list, which is what groupRefFromId looks up. The
    // list does not close gaps, so ids hold until the world is reset.
    ref->id = g->refCount;
    g->refs[g->refCount++] = ref;
    return ref;
}

DefTracker* groupRefFromId(int id) {
    GroupInfo* g = current();
    return id >= 0 && id < g->refCount ? g->refs[id] : nullptr;
}

// ---- The world ----

void groupInfoInit() {
    // Reads g_current directly, since current() would create tables and pools only for them to be
    // destroyed below.
    GroupInfo* g = g_current;
    // References are closed while the defs they point to still exist, and the files hand their
    // defs and matrices back before the pools go.
    destroyRefs(g);
    destroyFiles(g);
    destroyFile(g, g->placeholderFile);
    destroyTables(g);
    mpDestroy(g->matPool);
    mpDestroy(g->defPool);
    // The counter survives the reset so that new stamps stay above those handed out before it.
    const int32_t modCounter = g->modCounter;
    *g = GroupInfo{};
    g->modCounter = modCounter;
    ensureInit(g);
}

void groupInfoDestroy(GroupInfo* info) {
    if (!info) return;
    // Makes this info current during its teardown, so helpers that go through current() work on
    // its pools and not on another's.
    g_current = info;
    destroyRefs(info);
    destroyFiles(info);
    destroyFile(info, info->placeholderFile);
    destroyTables(info);
    mpDestroy(info->matPool);
    mpDestroy(info->defPool);
    *info = GroupInfo{};
    // The world becomes current whichever info was so before; a caller that needs another must
    // select it again. The GroupInfo record itself still belongs to the caller.
    g_current = &g_world;
}

namespace {
int g_worldVersion = 0;
// Trackers outside the root references that must also be closed when the world changes. The list
// does not own them, so their owner has to remove them before freeing them.
DefTracker** g_extraTrackers;  // EArray
}

void groupExtraTrackerAdd(DefTracker* tracker) {
    if (tracker && eaFind(&g_extraTrackers, tracker) < 0) eaPush(&g_extraTrackers, tracker);
}

void groupExtraTrackerRemove(DefTracker* tracker) {
    const int at = eaFind(&g_extraTrackers, tracker);
    if (at >= 0) eaRemove(&g_extraTrackers, at);
}

void groupExtraTrackersReset() {
    // Closes the trackers but leaves them registered, so the next world change closes them again.
    for (int i = 0; i < eaSize(&g_extraTrackers); ++i) trackerClose(g_extraTrackers[i]);
}

int groupExtraTrackerCount() { return eaSize(&g_extraTrackers); }
DefTracker* groupExtraTracker(int index) {
    return index >= 0 && index < eaSize(&g_extraTrackers) ? g_extraTrackers[index] : nullptr;
}

int groupWorldVersion() { return g_worldVersion; }

void groupWorldChanged() {
    // Raised before the hooks run, so whatever they call already sees the new version.
    ++g_worldVersion;
    call(worldSvcGraphics().worldChanged);
    call(worldSvcGraphics().vistrayResetAll);
    groupExtraTrackersReset();
    entClearWorldLinks();
    call(worldSvcEntities().clearVolumes);
    call(worldSvcDefs().rebuildDynamicList);
}

// Empties the world from the outside in: visibility and physics first, then references, collision
// and grid, then files and their defs. Only then are listeners told, and the record is started
// afresh.
void groupResetWorld() {
    GroupInfo* g = current();
    call(worldSvcGraphics().vistrayFree);
    const WorldPhysicsServices& physics = worldSvcPhysics();
    if (VTR_CALL_HOOK(physics, scenePresent)) {
        conPrintf("Shutting down novodex...");
        const bool ok = VTR_CALL_HOOK(physics, shutdownScene);
        conPrintf("%s\n", ok ? "success" : "failed");
    }
    for (int i = 0; i < g->refMax; ++i) {
        DefTracker* ref = g->refs[i];
        if (!ref) continue;
        groupRefStamp(ref);
        trackerClose(ref);
        // Closed and stamped first, then freed; the slot is nulled so that code running before the
        // array goes finds no reference there.
        std::free(ref);
        g->refs[i] = nullptr;
    }
    entFreeAllCollision();
    gridClear(worldGrid());
    call(worldSvcLoader().clearLoadedFlags);
    for (int i = 0; i < g->fileCount; ++i) {
        destroyFile(g, g->files[i]);
        g->files[i] = nullptr;
    }
    // Set to zero before groupWorldChanged, so a hook that walks the files does not meet the
    // nulled slots.
    g->fileCount = 0;
    groupWorldChanged();
    std::free(g->files);
    g->files = nullptr;
    g->fileMax = 0;
    std::free(g->refs);
    g->refs = nullptr;
    g->refCount = g->refMax = 0;
    destroyTables(g);
    // The lists are already gone, so this mainly drops the placeholder file and the pools and
    // makes new ones. The record is reset in place, so g stays valid.
    groupInfoInit();
    g->sceneFile[0] = 0;
    g->loadScreen[0] = 0;
    geoFreeAll(kGeoUseWorld);
    call(worldSvcBases().clearCachedBase);
    // Sets the mark for the new world: if the counter stood at 40, both become 41 and the next
    // stamp is 42, so a stamp above loadCounter was given after this reset.
    g->modCounter += 1;
    g->loadCounter = g->modCounter;
    call(worldSvcLoader().clearCachedValues);
}

// ---- Counts ----

int groupDefCountReferences(const GroupDef* def) {
    if (!def) return 0;
    GroupInfo* g = current();
    const uint32_t walk = groupWalkBegin();
    int n = 0;
    for (int i = 0; i < g->refCount; ++i) {
        DefTracker* ref = g->refs[i];
        if (!ref || !ref->def) continue;
        uint32_t saved;
        if (!groupWalkEnter(ref->def, nullptr, walk, &saved)) continue;
        n += (ref->def == def) + countPlacements(ref->def, def, walk);
        groupWalkLeave(ref->def, saved);
    }
    return n;
}

int groupDefTriCount(const GroupDef* def) {
    return subtreeModels(def, [](const Model* m) { return m->triangleCount; });
}

int groupDefObjectCount(const GroupDef* def) {
    return subtreeModels(def, [](const Model*) { return 1; });
}

int groupDefVertCount(const GroupDef* def) {
    return subtreeModels(def, [](const Model* m) { return m->vertexCount; });
}

uint32_t groupChecksumDefNames() {
    GroupInfo* g = current();
    cryptAdler32Init();
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; i < file->count; ++i) {
            const GroupDef* def = file->defs[i];
            const char* name = groupDefInUse(def) && def->name && *def->name ? def->name : kNamelessText;
            cryptAdler32Update(name, std::strlen(name));
        }
    }
    return cryptAdler32Final();
}

uint32_t groupChecksumRefNames() {
    GroupInfo* g = current();
    cryptAdler32Init();
    for (int i = 0; i < g->refCount; ++i) {
        const DefTracker* ref = g->refs[i];
        if (!ref || !ref->def) continue;
        const char* name = ref->def->name ? ref->def->name : kNamelessText;
        cryptAdler32Update(name, std::strlen(name));
        // Of the children just the first one's name is added, and nothing is put in if it has
        // none; references without a def are skipped altogether.
        if (ref->def->count > 0 && ref->def->entries[0].def && ref->def->entries[0].def->name) {
            const char* child = ref->def->entries[0].def->name;
            cryptAdler32Update(child, std::strlen(child));
        }
    }
    return cryptAdler32Final();
}
