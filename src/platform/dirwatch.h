// Change notices for whole folder trees, for the directory monitor: one system notice queue for
// the process, a watch on every folder of each tree, read without waiting.
#pragma once

enum class DirWatchAction {
    Added = 1,
    Removed = 2,
    Modified = 3,      // contents, size, times or permissions
    RenamedOld = 4,    // the name an entry had before a rename
    RenamedNew = 5,    // the name it has after it
    Overflow = 6,      // the system dropped notices of the tree: look at the disk again
};

struct DirWatchNotice {
    int tree;                // as dirWatchAddTree answered
    DirWatchAction action;
    bool isDirectory;
    // Relative to the tree's folder, '/' between components, spelt as the disk stores it (the
    // bytes of the name, UTF-8 here); "" for an overflow.
    const char* name;
};

// Called under the watcher's lock: it must not call the functions below.
using DirWatchCallback = void (*)(const DirWatchNotice* notice, void* user);

// Starts watching the folder and every folder below it, and every folder made in it later.
// Answers a tree id (> 0, never given twice), or 0 when the folder cannot be watched.
int dirWatchAddTree(const char* path);
// Stops watching a tree; an unknown id is ignored.
void dirWatchRemoveTree(int tree);
// Takes the notices the system queued, waiting at most waitMs for the first when none is
// queued (0: never waits), and hands them to callback in the order they happened. The entries
// of a folder made or moved into a tree are given as additions too, since they may have
// arrived before the folder was watched. Returns the number of notices given.
int dirWatchRead(int waitMs, DirWatchCallback callback, void* user);
