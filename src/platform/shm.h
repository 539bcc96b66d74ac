// Named shared memory of this user, mapped where the caller asks, with the lifetime of the named
// mappings it stands in for: an object lives while some process has it open or mapped, and one
// left behind by processes that all died counts as gone.
//
// Objects are files of the system's shared-memory folder named "/vtr-<uid>-" followed by the
// caller's name made safe, made with mode 0600; one that is not this user's own, or that others
// may read or write, is refused, since its contents are used in place. Every process holds a
// shared lock on each object it has open or mapped (the system drops it when the process dies),
// so an object whose lock anyone can take exclusively is one nobody uses any more.
//
// Callers serialise shmCreate and shmOpen of one name between processes (the shared memory
// blocks hold a named mutex of the block around them).
#pragma once

#include <cstddef>
#include <cstdint>

struct ShmObject;

// The system's page size: mapped addresses and protected ranges are multiples of it.
std::size_t shmGranularity();
// The lowest and highest addresses a mapping of this process may use.
void shmAddressSpace(uintptr_t* lowest, uintptr_t* highest);
// True when nothing of this process is mapped in [address, address + size).
bool shmAddressIsFree(uintptr_t address, std::size_t size);

// Names are any text of at most this many bytes.
inline constexpr std::size_t kShmNameMax = 255;
// Puts every later name in a scope of its own ("/vtr-<uid>-<scope>-<name>"; null or "" for
// none), so that test programs running side by side never meet.
void shmSetNameScope(const char* scope);

// Makes a new object of size bytes, filled with zeros. Null with errno EEXIST when a living one
// has the name (one left behind is removed first), or with the system's error.
ShmObject* shmCreate(const char* name, std::size_t size);
// Opens the living object of that name for reading and writing, or only reading. Null with
// errno ENOENT when there is none (one left behind is removed), EACCES when it is not this
// user's own, or with the system's error.
ShmObject* shmOpen(const char* name, bool writable);
std::size_t shmObjectSize(const ShmObject* object);

// Maps the whole object at exactly address, never over something mapped there already (errno
// EEXIST), or where the system likes when address is 0; null on failure. Read and write access
// when the object was made or opened writable, else read access.
void* shmMap(ShmObject* object, uintptr_t address);
// Unmaps a view made by shmMap; false for anything else.
bool shmUnmap(void* view);
// Makes size bytes of a view from its start read-only or writable again.
bool shmProtect(void* view, std::size_t size, bool writable);
// Gives the handle back. Its views stay mapped and keep the object alive.
void shmClose(ShmObject* object);
