// Reference dictionaries: one record per distinct reference that knows its referent and every
// handle slot pointing at it, so a load, unload or move reaches all of them at once.
#include "core/refdict.h"

#include <cstring>

#include "core/earray.h"
#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "system/hash.h"

using RefHashFunc = uintptr_t (*)(const void* data);
using RefCopyFunc = void* (*)(const void* data);
using RefFreeFunc = void (*)(void* data);
using RefToTextFunc = void (*)(char** text, const void* data);
using RefFromTextFunc = void* (*)(const char* text);

// Rules for one kind of reference. A reference is looked up in infos by its text or its hashed
// word; the RefInfo found there holds the referent and lists the slots that receive it.
// refSetHandle makes infos on demand, and the refReferent functions rewrite the slots when an
// object comes, goes or moves. Text dictionaries leave hash, copy, free, toText and fromText null
// and work on the stored string; the others cannot do without hash and copy.
struct RefDictionary {
    char name[kRefDictionaryNameMax + 1];
    // Ignores case, and spares refGetDictionary a name comparison wherever the hashes differ.
    uint32_t nameHash;
    bool textData;
    bool caseSensitive;
    // Referents arrive through refReferentAdded instead of find. Infos then outlive their last
    // handle, since nothing else could look the referent up again.
    bool referentsSupplied;
    bool noTextCheck;
    RefFindFunc find;
    RefHashFunc hash;
    RefCopyFunc copy;
    RefFreeFunc free;
    RefToTextFunc toText;
    RefFromTextFunc fromText;
    RefVersionFunc version;
    // Text dictionaries key it by the stored text (hashed and compared with the case rule);
    // the others by the hash callback's word. Either way equal keys mean equal references,
    // never merely equal hashes.
    StashTable infos;
};

namespace {

struct RefInfo {
    // The info's own copy, released by freeInfo: a growable string in text dictionaries, otherwise
    // whatever the copy callback returned.
    void* data;
    // Null while the reference is known but has no object; its tracking slots then hold null too.
    void* referent;
    RefDictionary* dictionary;
    uintptr_t key;   // the word the info is filed under (non-text dictionaries)
    int version;
    void*** tracking;   // EArray of handle addresses
    void*** oneShot;
};

// Tracking slots follow the referent through load, move and unload. One-shot slots are nulled and
// forgotten as soon as it is replaced, moved or removed.
enum class HandleKind { Tracking, OneShot };

// The two handle tables are keyed by a slot's address, not its content, and a slot is filed in at
// most one of them. byReferent leads from an object back to the info whose slots must change. The
// dictionaries sit in a fixed array, so pointers to them and their indexes stay valid as more are
// added.
struct RefSystem {
    bool ready = false;
    RefDictionary dictionaries[kRefMaxDictionaries];
    int count = 0;
    MemoryPool* infoPool = nullptr;
    StashTable byReferent = nullptr;
    StashTable byTracking = nullptr;
    StashTable byOneShot = nullptr;
};

RefSystem g_ref;

void ensureInit() {
    if (!g_ref.ready) refSystemInit();
}

StashTable tableOf(HandleKind kind) {
    return kind == HandleKind::Tracking ? g_ref.byTracking : g_ref.byOneShot;
}

// Answers the address of the list, because a push may reallocate the EArray and has to update the
// info's pointer.
void**** listOf(RefInfo* info, HandleKind kind) {
    return kind == HandleKind::Tracking ? &info->tracking : &info->oneShot;
}

// ---- The null dictionary: the data are the referent's address ----

void* nullFind(const void* data) { return const_cast<void*>(data); }
uintptr_t nullHash(const void* data) { return reinterpret_cast<uintptr_t>(data); }
void* nullCopy(const void* data) { return const_cast<void*>(data); }
void nullFree(void*) {}
void nullToText(char** text, const void* data) {
    estrConcatf(text, "%lld", static_cast<long long>(reinterpret_cast<intptr_t>(data)));
}
void* nullFromText(const char*) {
    Errorf("can't convert null dictionary entries to strings");
    return nullptr;
}

// ---- Dictionary table ----

RefDictionary* addDictionary(const char* name) {
    ensureInit();
    if (!name || std::strlen(name) > size_t(kRefDictionaryNameMax)) {
        Errorf("Reference dictionary name too long: %s", name ? name : "(null)");
        return nullptr;
    }
    if (g_ref.count >= kRefMaxDictionaries) {
        Errorf("Too many reference dictionaries, can't register %s", name);
        return nullptr;
    }
    RefDictionary* d = &g_ref.dictionaries[g_ref.count++];
    *d = RefDictionary{};
    // Fits because the length was checked above.
    std::strcpy(d->name, name);
    d->nameHash = hashStringNoCase(name);
    return d;
}

// Counts from 1, which leaves 0 to mean no dictionary.
int indexOf(const RefDictionary* d) { return int(d - g_ref.dictionaries) + 1; }

int registerString(const char* name, RefFindFunc find, bool caseSensitive, bool supplied) {
    // A name already registered, in whatever case, keeps its first settings; the other arguments
    // are then ignored.
    if (RefDictionary* existing = refGetDictionary(name)) return indexOf(existing);
    RefDictionary* d = addDictionary(name);
    if (!d) return 0;
    d->textData = true;
    d->caseSensitive = caseSensitive;
    d->referentsSupplied = supplied;
    d->find = find;
    d->infos = stashTableCreateWithStringKeys(
        kRefHandleTableSize, caseSensitive ? kStashCreateCaseSensitive : 0, __FILE__, __LINE__);
    return indexOf(d);
}

// ---- Reference records ----

const void* keyFor(const RefDictionary* d, const void* data) {
    if (d->textData) return data;
    return reinterpret_cast<const void*>(d->hash(data));
}

RefInfo* lookupInfo(RefDictionary* d, const void* data) {
    if (!d || !data) return nullptr;
    RefInfo* info = nullptr;
    return stashFindPointer(d->infos, keyFor(d, data), &info) ? info : nullptr;
}

// No slot may still be registered with the info: the lists are dropped here without nulling the
// slots or taking them out of the handle tables.
void freeInfo(RefInfo* info) {
    RefDictionary* d = info->dictionary;
    // Comes before the data are freed, since in text dictionaries the key is the info's own text.
    stashRemovePointer(d->infos, d->textData ? info->data : reinterpret_cast<void*>(info->key),
                       nullptr);
    if (info->referent) {
        RefInfo* filed = nullptr;
        // Two references can resolve to one object while the table holds one info per address, so
        // an entry that belongs to the other info must stay.
        if (stashFindPointer(g_ref.byReferent, info->referent, &filed) && filed == info)
            stashRemovePointer(g_ref.byReferent, info->referent, nullptr);
    }
    if (d->textData) {
        char* text = static_cast<char*>(info->data);
        estrDestroy(&text);
    } else if (d->free) {
        d->free(info->data);
    }
    eaDestroy(&info->tracking);
    eaDestroy(&info->oneShot);
    mpFree(g_ref.infoPool, info);
}

bool hasHandles(RefInfo* info) { return eaSize(&info->tracking) || eaSize(&info->oneShot); }

void freeIfUnused(RefInfo* info) {
    if (!hasHandles(info) && !info->dictionary->referentsSupplied) freeInfo(info);
}

// Finds the info or makes one. mustExist refuses a reference that has no referent, and a
// requiredVersion of 0 accepts any version. An existing info is judged as it stands, without
// asking find again.
RefInfo* findOrCreateInfo(RefDictionary* d, const void* data, bool mustExist, int requiredVersion,
                          void* suppliedReferent) {
    if (!d || !data) return nullptr;
    if (RefInfo* info = lookupInfo(d, data)) {
        if (mustExist && !info->referent) return nullptr;
        if (requiredVersion && requiredVersion != info->version) return nullptr;
        return info;
    }
    void* referent = d->referentsSupplied ? suppliedReferent : (d->find ? d->find(data) : nullptr);
    // This value prevents an info altogether, whereas a null referent without mustExist still
    // yields one that waits for refReferentAdded.
    if (referent == kRefInvalidReferent) return nullptr;
    if (!referent && mustExist) return nullptr;
    int version = 0;
    if (d->version && referent) {
        version = d->version(referent);
        // Refused before anything is allocated, so there is nothing to undo.
        if (requiredVersion && requiredVersion != version) return nullptr;
    }
    auto* info = static_cast<RefInfo*>(mpAlloc(g_ref.infoPool));
    info->dictionary = d;
    info->version = version;
    if (d->textData) {
        info->data = estrCloneCString(static_cast<const char*>(data));
    } else {
        info->data = d->copy(data);
        info->key = d->hash(data);
    }
    // find may answer the very pointer it was given. The caller's data need not last, so the info
    // then refers to its own copy. In the null dictionary both are the same address.
    info->referent = referent == data ? info->data : referent;
    info->tracking = nullptr;
    info->oneShot = nullptr;
    stashAddPointer(d->infos, d->textData ? info->data : reinterpret_cast<void*>(info->key), info,
                    false);
    if (info->referent) stashAddPointer(g_ref.byReferent, info->referent, info, false);
    return info;
}

// info and kind mean something to the caller only after a true result.
bool findHandle(void** handle, RefInfo** info, HandleKind* kind) {
    if (!handle || !g_ref.ready) return false;
    if (stashFindPointer(g_ref.byTracking, handle, info)) {
        *kind = HandleKind::Tracking;
        return true;
    }
    if (stashFindPointer(g_ref.byOneShot, handle, info)) {
        *kind = HandleKind::OneShot;
        return true;
    }
    return false;
}

// The slot must not be registered yet, or its address would stand in two lists. Its content is
// left for the caller to write.
void registerHandle(RefInfo* info, HandleKind kind, void** handle) {
    eaPush(listOf(info, kind), handle);
    stashAddPointer(tableOf(kind), handle, info, true);
}

// Nulls every one-shot slot of the info and forgets them.
void dropOneShots(RefInfo* info) {
    for (int i = 0; i < eaSize(&info->oneShot); ++i) {
        void** handle = info->oneShot[i];
        *handle = nullptr;
        stashRemovePointer(g_ref.byOneShot, handle, nullptr);
    }
    eaSetSize(&info->oneShot, 0);
}

void setTracking(RefInfo* info, void* referent) {
    // Writes through the stored addresses, so a slot has to be cleared or moved before its memory
    // goes away.
    for (int i = 0; i < eaSize(&info->tracking); ++i) *info->tracking[i] = referent;
}

// After the slots of an EArray moved from oldBase to newBase, the slot now at index j came
// from index from(j); each registered one follows. Slots are moved from the far end so that
// a shift inside one block never lands on a slot that is still registered.
// The old block may be freed already: its slot addresses are only compared, never read.
template <class FromIndex>
void followSlots(uintptr_t oldBase, void** newBase, int count, int skip, FromIndex from) {
    // Inserting at 1 into 3 slots: 3 follows 2, 2 follows 1, and 1 is skipped. From the near end,
    // moving 1 to 2 first would make refMoveHandle clear the registration still waiting at 2.
    for (int j = count - 1; j >= 0; --j) {
        if (j == skip) continue;
        auto oldAddress = reinterpret_cast<void**>(oldBase + uintptr_t(from(j)) * sizeof(void*));
        if (oldAddress != newBase + j) refMoveHandle(newBase + j, oldAddress);
    }
}

}  // namespace

// ---- Dictionaries ----

void refSystemInit() {
    if (g_ref.ready) return;
    // Set first, because refRegisterNullDictionary below calls ensureInit, which would otherwise
    // come back here without end.
    g_ref.ready = true;
    g_ref.count = 0;
    g_ref.infoPool = createMemoryPool("RefInfo", __FILE__, __LINE__);
    initMemoryPool(g_ref.infoPool, sizeof(RefInfo), kRefInfoPerChunk);
    g_ref.byReferent = stashTableCreateAddress(kRefHandleTableSize, __FILE__, __LINE__);
    g_ref.byTracking = stashTableCreateAddress(kRefHandleTableSize, __FILE__, __LINE__);
    g_ref.byOneShot = stashTableCreateAddress(kRefHandleTableSize, __FILE__, __LINE__);
    refRegisterNullDictionary();
}

int refRegisterNullDictionary() {
    ensureInit();
    if (RefDictionary* existing = refGetDictionary(kRefNullDictionaryName))
        return indexOf(existing);
    RefDictionary* d = addDictionary(kRefNullDictionaryName);
    d->noTextCheck = true;
    d->find = nullFind;
    d->hash = nullHash;
    d->copy = nullCopy;
    d->free = nullFree;
    d->toText = nullToText;
    d->fromText = nullFromText;
    d->infos = stashTableCreateAddress(kRefHandleTableSize, __FILE__, __LINE__);
    return indexOf(d);
}

int refRegisterStringDictionary(const char* name, RefFindFunc find, bool caseSensitive) {
    return registerString(name, find, caseSensitive, false);
}

int refRegisterStringDictionaryNoLookup(const char* name, bool caseSensitive) {
    return registerString(name, nullptr, caseSensitive, true);
}

void refSetDictionaryVersionCallback(RefDictionary* dictionary, RefVersionFunc version) {
    // Infos already made keep their version until refReferentAdded reads it again.
    if (dictionary) dictionary->version = version;
}

RefDictionary* refGetDictionary(int index) {
    ensureInit();
    return index >= 1 && index <= g_ref.count ? &g_ref.dictionaries[index - 1] : nullptr;
}

RefDictionary* refGetDictionary(const char* name) {
    ensureInit();
    if (!name) return nullptr;
    uint32_t hash = hashStringNoCase(name);
    for (int i = 0; i < g_ref.count; ++i) {
        RefDictionary* d = &g_ref.dictionaries[i];
        // The names are compared as well, since different names can share a hash.
        if (d->nameHash == hash && nocase::equal(d->name, name)) return d;
    }
    return nullptr;
}

bool refDictionaryExists(const char* name) { return refGetDictionary(name) != nullptr; }

int refGetDictionaryIndex(const char* name) {
    RefDictionary* d = refGetDictionary(name);
    return d ? indexOf(d) : 0;
}

// ---- Handles ----

bool refSetHandle(RefDictionary* dictionary, const void* data, void** handle, bool oneShot,
                  int requiredVersion) {
    ensureInit();
    if (!handle) return false;
    // The old registration stays until the new reference is found: data may be the very copy
    // that the old reference owns.
    RefInfo* oldInfo = nullptr;
    HandleKind oldKind;
    bool wasSet = findHandle(handle, &oldInfo, &oldKind);
    // oneShot doubles as mustExist: a one-shot slot is not filled by a later load, so it needs a
    // referent now, while a tracking slot can wait.
    RefInfo* info = findOrCreateInfo(dictionary, data, oneShot, requiredVersion, nullptr);
    HandleKind kind = oneShot ? HandleKind::OneShot : HandleKind::Tracking;
    if (wasSet) {
        if (info == oldInfo && kind == oldKind) {
            *handle = info->referent;
            return true;
        }
        stashRemovePointer(tableOf(oldKind), handle, nullptr);
        eaFindAndRemoveFast(listOf(oldInfo, oldKind), handle);
    }
    if (info) registerHandle(info, kind, handle);
    // If only the kind changed, oldInfo is the info just registered and must stay.
    if (wasSet && oldInfo != info) freeIfUnused(oldInfo);
    *handle = info ? info->referent : nullptr;
    // True means the reference is recorded, not that its object is there: a tracking slot may hold
    // null.
    return info != nullptr;
}

bool refSetHandleFromText(RefDictionary* dictionary, const char* text, void** handle) {
    ensureInit();
    if (!handle) return false;
    if (!dictionary || !text) {
        refClearHandle(handle);
        *handle = nullptr;
        return false;
    }
    // The handle is not cleared first here, because text may be the copy its old info owns;
    // refSetHandle releases that one last.
    if (dictionary->textData) return refSetHandle(dictionary, text, handle, false, 0);
    refClearHandle(handle);
    void* data = dictionary->fromText ? dictionary->fromText(text) : nullptr;
    if (!data) {
        *handle = nullptr;
        return false;
    }
    bool set = refSetHandle(dictionary, data, handle, false, 0);
    // The info has its own copy, so the converted data go whether or not the handle was set.
    if (dictionary->free) dictionary->free(data);
    return set;
}

// Ends the registration but leaves the slot's content alone; a caller that wants null writes it.
// The info may be freed here, and with it the data that refGetHandleData returned.
void refClearHandle(void** handle) {
    RefInfo* info;
    HandleKind kind;
    if (!findHandle(handle, &info, &kind)) return;
    stashRemovePointer(tableOf(kind), handle, nullptr);
    eaFindAndRemoveFast(listOf(info, kind), handle);
    freeIfUnused(info);
}

void refCopyHandle(void** destination, void** source) {
    RefInfo* info;
    HandleKind kind;
    // An unregistered source leaves the destination untouched, its registration included.
    if (!destination || destination == source || !findHandle(source, &info, &kind)) return;
    // The source keeps the info alive while the destination lets go of its own.
    refSetHandle(info->dictionary, info->data, destination, kind == HandleKind::OneShot, 0);
}

// Moves the registration alone; the content is the caller's to move, as eaInsert does before
// followSlots.
void refMoveHandle(void** newAddress, void** oldAddress) {
    RefInfo* info;
    HandleKind kind;
    if (!newAddress || newAddress == oldAddress || !findHandle(oldAddress, &info, &kind)) return;
    refClearHandle(newAddress);   // a stale registration there would be written through later
    // The old address was still registered during the clear above, so an info shared by both slots
    // could not be freed there.
    stashRemovePointer(tableOf(kind), oldAddress, nullptr);
    stashAddPointer(tableOf(kind), newAddress, info, true);
    void*** list = *listOf(info, kind);
    int at = eaFind(&list, oldAddress);
    if (at >= 0) list[at] = newAddress;
}

bool refHandleIsSet(void** handle) {
    RefInfo* info;
    HandleKind kind;
    return findHandle(handle, &info, &kind);
}

RefDictionary* refGetHandleDictionary(void** handle) {
    RefInfo* info;
    HandleKind kind;
    return findHandle(handle, &info, &kind) ? info->dictionary : nullptr;
}

// The pointer belongs to the info and goes stale when the info is freed.
const void* refGetHandleData(void** handle) {
    RefInfo* info;
    HandleKind kind;
    return findHandle(handle, &info, &kind) ? info->data : nullptr;
}

bool refHandleToText(char** text, void** handle) {
    RefInfo* info;
    HandleKind kind;
    if (!text || !findHandle(handle, &info, &kind)) return false;
    RefDictionary* d = info->dictionary;
    if (d->textData)
        estrAppendCString(text, static_cast<const char*>(info->data));
    else if (d->toText)
        d->toText(text, info->data);
    // Also true when the dictionary has no toText and nothing was appended.
    return true;
}

bool refPushHandle(void*** handles, RefDictionary* dictionary, const void* data) {
    if (!handles) return false;
    return refInsertHandle(handles, eaSize(handles), dictionary, data);
}

bool refInsertHandle(void*** handles, int index, RefDictionary* dictionary, const void* data) {
    ensureInit();
    if (!handles || index < 0 || index > eaSize(handles)) return false;
    // Kept as a number because eaInsert may move the array, after which the old block can no
    // longer be used.
    auto oldBase = reinterpret_cast<uintptr_t>(*handles);
    eaInsert(handles, nullptr, index);
    followSlots(oldBase, *handles, eaSize(handles), index,
                [index](int j) { return j < index ? j : j - 1; });
    // If the reference is refused the result is false, but the array has still grown by a null
    // slot.
    return refSetHandle(dictionary, data, &(*handles)[index], false, 0);
}

// ---- Referent events ----

void refReferentAdded(RefDictionary* dictionary, const void* data, void* referent) {
    ensureInit();
    if (!dictionary || !data || !referent) return;
    RefInfo* info = lookupInfo(dictionary, data);
    if (info) {
        // Adding the same object again leaves its one-shot slots alone.
        if (info->referent && info->referent != referent) {
            // One-shot slots point at the object that is being replaced.
            stashRemovePointer(g_ref.byReferent, info->referent, nullptr);
            dropOneShots(info);
        }
        info->referent = referent;
        setTracking(info, referent);
        if (referent) stashAddPointer(g_ref.byReferent, referent, info, true);
    } else if (dictionary->referentsSupplied) {
        // Recorded even without handles, since it cannot be looked up later. Other dictionaries
        // ignore an unknown reference here; find is asked when a handle is set.
        info = findOrCreateInfo(dictionary, data, false, 0, referent);
    }
    if (info && dictionary->version && info->referent)
        info->version = dictionary->version(info->referent);
}

void refReferentRemoved(void* referent, bool forgetAll) {
    ensureInit();
    void* found = nullptr;
    if (!referent || !stashRemovePointer(g_ref.byReferent, referent, &found)) return;
    auto* info = static_cast<RefInfo*>(found);
    // Taken before dropOneShots empties one of the lists.
    bool hadHandles = hasHandles(info);
    // Makes freeInfo skip byReferent, where the entry is already gone.
    info->referent = nullptr;
    dropOneShots(info);
    for (int i = 0; i < eaSize(&info->tracking); ++i) {
        void** handle = info->tracking[i];
        *handle = nullptr;
        // Without forgetAll the slots stay registered, holding null, and a later refReferentAdded
        // fills them again.
        if (forgetAll) stashRemovePointer(g_ref.byTracking, handle, nullptr);
    }
    if (forgetAll) eaSetSize(&info->tracking, 0);
    // An info that had no handles is freed directly, because freeIfUnused would keep it in a
    // dictionary with supplied referents.
    if (forgetAll || !hadHandles)
        freeInfo(info);
    else
        freeIfUnused(info);   // only one-shot slots pointed at it
}

void refReferentMoved(void* newAddress, void* oldAddress) {
    ensureInit();
    void* found = nullptr;
    if (!newAddress || newAddress == oldAddress ||
        !stashRemovePointer(g_ref.byReferent, oldAddress, &found))
        return;
    auto* info = static_cast<RefInfo*>(found);
    stashAddPointer(g_ref.byReferent, newAddress, info, true);
    info->referent = newAddress;
    setTracking(info, newAddress);
    // One-shot slots do not follow a move, so an info held by them alone may end with the next
    // line.
    dropOneShots(info);
    freeIfUnused(info);
}

void* refLookupReferent(RefDictionary* dictionary, const void* data) {
    ensureInit();
    // Consults existing infos without calling find, so null can mean unknown as well as not
    // loaded.
    RefInfo* info = lookupInfo(dictionary, data);
    return info ? info->referent : nullptr;
}

// Accepts the prefix, decimal digits and then '_'. The prefix followed by "12_Name" gives version
// 12 and leaves text at "_Name", underscore included. On failure text does not move and the
// version is 0.
bool refParseVersionPrefix(const char** text, int* version) {
    if (version) *version = 0;
    if (!text || !*text) return false;
    const size_t prefixLength = sizeof(kRefVersionPrefix) - 1;
    const char* s = *text;
    if (std::strncmp(s, kRefVersionPrefix, prefixLength) != 0) return false;
    const char* digits = s + prefixLength;
    const char* p = digits;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value stays within ten times INT32_MAX plus 9 and cannot
        // overflow int64_t.
        if (value > INT32_MAX) return false;
        ++p;
    }
    if (p == digits || *p != '_') return false;
    if (version) *version = int(value);
    *text = p;
    return true;
}
