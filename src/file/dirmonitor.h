// Directory monitor: watches the data folders with their whole subtrees and hands their change
// notices out one at a time, without ever waiting, to the folder cache on the main thread.
#pragma once

inline constexpr int kDirMonPathSize = 260;
inline constexpr int kDirMonDefaultBufferSize = 1048576;   // notice room of each folder, in bytes

// A watched folder, as dirMonCheckDirs hands out its notices. name, removal and addition
// describe the notice handed out last and stay valid until the next call.
struct DirMonFolder {
    char path[kDirMonPathSize];
    bool removal;          // the entry was removed, or this was its name before a rename
    bool addition;         // the entry was added, or this is its name after a rename
    const char* name;      // the changed path relative to the folder, '/' between components, UTF-8
    void* userData;
};

// Starts watching the folder and everything below it. userData comes from malloc and belongs
// to the monitor from now on (freed with the folder, or at once when this fails). 1, or 0
// when the folder cannot be watched.
int dirMonAddDirectory(const char* path, void* userData);
// The folder of the next notice, or null when none is waiting. *overflow (may be null) is set
// to a folder whose notices did not fit in its room and were lost (its disk must be looked at
// again), and to null otherwise.
DirMonFolder* dirMonCheckDirs(DirMonFolder** overflow);
// Stops watching the folder whose path equals path (without regard to case) and frees it.
void dirMonRemoveFolder(const char* path);

// How long dirMonCheckDirs may wait for a notice when none is waiting (0, the default: never).
// Returns the previous value.
int dirMonSetWaitTime(int milliseconds);
// The notice room of folders added from now on. A notice takes 12 bytes and its name, rounded
// up to four bytes; a folder whose notices outgrow its room between two hand-outs overflows.
void dirMonSetBufferSize(int bytes);
bool dirMonIsWatching();
