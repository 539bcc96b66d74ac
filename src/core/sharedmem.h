// Memory shared between the clients running on one machine: named blocks that the first client
// builds and every later one maps at the same address and uses in place, listed in a manager
// block at a fixed address and guarded by named mutexes.
//
// A user of a block calls sharedMemoryAcquire; on SMAR_FirstCaller it builds its data in
// ordinary memory, calls sharedMemoryAlloc with the exact size, copies the data in through
// sharedMemoryAllocFromBlock (a version word first) and calls sharedMemoryUnlock; on
// SMAR_DataAcquired it checks the version word at the block's start and uses the data; on
// SMAR_Error it loads into ordinary memory.
//
// Shared memory is used only when the platform allows it (sharedMemorySetAllowed); otherwise,
// after "-nosharedmemory" or after any failure, every acquire answers SMAR_Error.
//
// Acquires, allocations and unlocks are made by one thread at a time; the mode may be read from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct NamedMutex;
struct ShmObject;

enum SharedMemoryMode : int {
    kSharedMemoryOff = 0,
    kSharedMemoryRequested = 1,  // not yet checked
    kSharedMemoryOn = 2,
};

enum SharedMemoryAcquireResult : int {
    SMAR_DataAcquired = 0,  // the block exists and is mapped here at its recorded address
    SMAR_FirstCaller = 1,   // build it: this process holds the block's and the manager's mutex
    SMAR_Error = 2,         // shared memory is off or failed: load into ordinary memory
};

// Lock states of a handle.
enum SharedMemoryLockState : int {
    kSharedLockNone = 0,         // unlocked: attached, or published and released
    kSharedLockFirstCaller = 1,  // the block does not exist yet; its mutex is held
    kSharedLockCreated = 2,      // made by this process, still locked for writing
    kSharedLockError = 3,
    kSharedLockRelocked = 4,  // locked again through sharedMemoryLock
};

// Protection applied to a view when its handle is unlocked.
enum SharedMemoryProtection : uint32_t {
    kSharedProtectUnset = 0,
    kSharedProtectReadOnly = 1,
    kSharedProtectReadWrite = 2,
};

inline constexpr std::size_t kSharedMemoryNameSize = 128;  // at most 127 characters
inline constexpr uint32_t kSharedMemoryManagerSize = 0x80000;
inline constexpr char kSharedMemoryManagerName[] = "SharedMemoryManager";
inline constexpr char kSharedMemoryMutexPrefix[] = "Global\\Mutex_";
inline constexpr char kSharedMemoryMappingPrefix[] = "MemMapFile_";
inline constexpr char kSharedMemoryFreedName[] = "freed";
// Where the manager block is placed: far below where the system puts mappings of its own
// choosing, and clear of the sanitizers' shadow memory.
inline constexpr uintptr_t kSharedMemoryDefaultAddress = 0x3F0000000000;

// One process's use of one block, made zero-filled by the first acquire through the caller's
// pointer.
struct SharedMemoryHandle {
    void* base;     // where the block is (or, for a first caller, will be) mapped
    uint32_t size;  // bytes of the block, 0 until known
    uint32_t used;  // bytes handed out by sharedMemoryAllocFromBlock
    char name[kSharedMemoryNameSize];
    int lockState;             // SharedMemoryLockState
    uint32_t savedProtection;  // SharedMemoryProtection
    NamedMutex* mutex;         // "Global\Mutex_" + name
    ShmObject* mapping;        // "MemMapFile_" + name
    std::size_t mappedBytes;   // the view's length
    // A first caller's manager record of the name (0 for none), found while the manager's mutex
    // is held from the acquire to the unlock, so it needs no second search.
    uintptr_t listedNode;
};

int sharedMemoryAcquire(SharedMemoryHandle** handle, const char* name);
// Only after SMAR_FirstCaller: makes the block of exactly size bytes at the handle's base and
// answers it. Stops the program when that fails.
void* sharedMemoryAlloc(SharedMemoryHandle* handle, std::size_t size);
// n bytes from the block's unused tail; null (nothing taken) when fewer remain.
void* sharedMemoryAllocFromBlock(SharedMemoryHandle* handle, std::size_t n);
// Publishes a block made after SMAR_FirstCaller, or ends a sharedMemoryLock.
void sharedMemoryUnlock(SharedMemoryHandle* handle);
// Waits for the block's mutex again to change a published block.
void sharedMemoryLock(SharedMemoryHandle* handle);
// Makes the view writable now and after every later unlock.
void sharedMemoryMakeWritable(SharedMemoryHandle* handle);
uint32_t sharedMemoryGetSize(const SharedMemoryHandle* handle);  // 0 for null
// Ends this process's use of the block through the handle and frees it; the view stays mapped.
void sharedMemoryDestroy(SharedMemoryHandle* handle);

// The handles of the blocks this process uses, kept for the run so that a block is mapped once
// however often its data are loaded: keeping a handle again counts one more use of it.
void sharedMemoryKeepHandle(SharedMemoryHandle* handle);
// The kept handle of that name, or of the block that holds the address; null for none.
SharedMemoryHandle* sharedMemoryKeptHandle(const char* name);
SharedMemoryHandle* sharedMemoryKeptHandleAt(const void* address);
// One use less of the kept block that holds the address (nothing when none does); after the
// last one the block's view is unmapped and its handle freed, and the name can be acquired
// again. The caller no longer refers to anything in the block.
void sharedMemoryReleaseAt(const void* address);

// True when the address lies in a shared block (its end address included). Owners of records
// that live either in shared memory or on the heap ask before freeing.
bool sharedMemoryIsAddress(const void* address);
// Drops the manager's record of the block holding the address, so that the next process asking
// for its name builds it afresh.
void sharedMemoryForgetAddress(const void* address);

int sharedMemoryGetMode();
void sharedMemorySetMode(int mode);  // "-nosharedmemory" sets kSharedMemoryOff before any acquire
// Moves the manager block and asks for the mode check again.
void sharedMemorySetDesiredAddress(uintptr_t address);
// Whether this platform lets the mode check turn shared memory on. Off unless turned on; the
// blocks work behind it all the same.
void sharedMemorySetAllowed(bool allowed);
bool sharedMemoryIsAllowed();

// Diagnostics on the console.
void sharedMemoryPrintUsage();
// The interactive self test: builds or attaches "SMTEST" and waits for keys on the console.
void sharedMemoryTest();

// The memory monitor, which counts every shared block under the block's name, installs these.
// While none are installed nothing is reported.
struct SharedMemoryMonitorHooks {
    bool (*active)();
    // Flags the account of that name as shared; true when it has recorded any allocation.
    bool (*flagShared)(const char* name);
    void (*trackAlloc)(const char* name, std::size_t bytes);
    void (*trackFree)(const char* name, std::size_t bytes);
};
void sharedMemorySetMonitorHooks(const SharedMemoryMonitorHooks* hooks);  // must stay valid
const SharedMemoryMonitorHooks* sharedMemoryMonitorHooks();
// The bytes of shared blocks reported to the monitor (sizes rounded up to the granularity).
int64_t sharedMemorySharedBytes();

// The box the shared-memory modules show when a named mutex cannot be made ("Error creating
// mutex", captioned "Error"); printed on the error stream while no desktop presenter is installed.
void sharedMemoryShowMutexError();

// The manager block's reader. Every other client's writes land in it, so it is checked as
// outside input: true only for the image of a manager block of this layout mapped at base,
// whose every listed record lies inside it with a terminated name.
bool smmCheckManager(const uint8_t* image, std::size_t size, uintptr_t base);
