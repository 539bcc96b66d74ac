// Process-wide name registries: the string cache (one shared copy of every name) and the
// indexed name list (names numbered from 1 in registration order, or alphabetically on request).
#include "core/stringcache.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"

namespace {

// A lock held for a few hundred nanoseconds at a time: waiters spin a while before they sleep,
// as a critical section with a spin count does, instead of paying a sleep and a wake-up each.
class SpinningMutex {
public:
    void lock() {
        for (int i = 0; i < kSpinCount; ++i)
            if (mutex_.try_lock()) return;
        mutex_.lock();
    }
    void unlock() { mutex_.unlock(); }

private:
    static constexpr int kSpinCount = 4000;
    std::mutex mutex_;
};

struct StringCache {
    SpinningMutex lock;
    StashTable table = nullptr;  // copied keys, case-insensitive
};

StringCache& cache() {
    static StringCache instance;
    return instance;
}

// With the cache lock held.
void createCacheLocked(StringCache& c, int size) {
    if (!c.table)
        c.table = stashTableCreateWithStringKeys(size, kStashCreateCopyKeys, __FILE__, __LINE__);
}

const char* stringCacheAddLocked(StashTable table, const char* text) {
    const void* stored = nullptr;
    if (stashGetKey(table, text, &stored)) return static_cast<const char*>(stored);
    StashElement element = nullptr;
    if (!stashAddIntAndGetElement(table, text, kStashKeyPresentValue, &element)) return nullptr;
    return static_cast<const char*>(stashElementGetKey(element));
}

// The list is read far more often than it grows: lookups share the lock, registration and
// renumbering take it alone.
struct StringIndex {
    std::shared_mutex lock;
    StashTable table = nullptr;    // name -> index; keys are the callers' names
    const char** names = nullptr;  // index - 1 -> name
};

StringIndex& nameList() {
    static StringIndex instance;
    return instance;
}

int stringIndexCompare(const char* a, const char* b) {
    return nocase::compare(a, b);
}

}  // namespace

void stringCacheInit(int size) {
    StringCache& c = cache();
    std::lock_guard<SpinningMutex> hold(c.lock);
    if (c.table)
        stashTableResize(c.table, size);
    else
        createCacheLocked(c, size);
}

const char* stringCacheAdd(const char* text) {
    if (!text) return nullptr;
    StringCache& c = cache();
    std::lock_guard<SpinningMutex> hold(c.lock);
    createCacheLocked(c, kStringCacheDefaultSize);
    return stringCacheAddLocked(c.table, text);
}

const char* stringCacheAddOrNull(const char* text) {
    return text ? stringCacheAdd(text) : nullptr;
}

const char* stringCacheFind(const char* text) {
    if (!text) return nullptr;
    StringCache& c = cache();
    std::lock_guard<SpinningMutex> hold(c.lock);
    const void* stored = nullptr;
    stashGetKey(c.table, text, &stored);
    return static_cast<const char*>(stored);
}

const char* stringIndexAdd(const char* name) {
    if (!name) return nullptr;
    StringIndex& list = nameList();
    const void* stored = nullptr;
    {
        std::shared_lock<std::shared_mutex> read(list.lock);
        if (stashGetKey(list.table, name, &stored)) return static_cast<const char*>(stored);
    }
    std::lock_guard<std::shared_mutex> write(list.lock);
    if (!list.table)
        list.table = stashTableCreateWithStringKeys(kStringIndexTableSize, 0, __FILE__, __LINE__);
    if (stashGetKey(list.table, name, &stored)) return static_cast<const char*>(stored);
    int index = eaSize(&list.names) + 1;
    stashAddInt(list.table, name, index, false);
    eaPush(&list.names, name);
    return name;
}

int stringIndexFind(const char* name) {
    StringIndex& list = nameList();
    std::shared_lock<std::shared_mutex> read(list.lock);
    int index = 0;
    stashFindInt(list.table, name, &index);
    return index;
}

const char* stringIndexGet(int index) {
    StringIndex& list = nameList();
    std::shared_lock<std::shared_mutex> read(list.lock);
    if (index <= 0 || index > eaSize(&list.names)) return nullptr;
    return list.names[index - 1];
}

int stringIndexCount() {
    StringIndex& list = nameList();
    std::shared_lock<std::shared_mutex> read(list.lock);
    return eaSize(&list.names);
}

void stringIndexSort() {
    StringIndex& list = nameList();
    std::lock_guard<std::shared_mutex> write(list.lock);
    int count = eaSize(&list.names);
    std::sort(list.names, list.names + count,
              [](const char* a, const char* b) { return stringIndexCompare(a, b) < 0; });
    for (int i = 0; i < count; ++i)
        stashAddInt(list.table, list.names[i], i + 1, true);
}
