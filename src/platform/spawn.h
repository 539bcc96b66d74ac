// Child processes started from an argument vector (never through a shell), and the names of
// the user and host the process runs as.
#pragma once

#include <cstddef>

enum class ProcessStart {
    Wait,       // the caller will wait for it with processWait
    Detached,   // nobody waits; it is reaped in the background once it has ended
};

struct ProcessSpawnOptions {
    ProcessStart start = ProcessStart::Wait;
    bool searchPath = false;        // a program name without '/' is looked up in $PATH
    bool newProcessGroup = false;   // the child leads a process group of its own
};

// Starts argv[0] with the arguments exactly as given (null-terminated vector). Answers the
// child's process id, or 0 when it could not be started (no such program, not executable).
int processSpawn(const char* const* argv, const ProcessSpawnOptions& options);
// Waits for a child started with ProcessStart::Wait. *exitCode gets its exit status, or 128
// plus the signal number when a signal ended it. False when pid is not a child to wait for.
bool processWait(int pid, int* exitCode);
// Asks without waiting whether a child started with ProcessStart::Wait is still running.
enum class ProcessState {
    Running,
    Ended,     // *exitCode as processWait gives it; the child is reaped, its id no longer valid
    Unknown,   // pid is not a child to wait for
};
ProcessState processPoll(int pid, int* exitCode);
// Replaces the running program by argv[0]; returns only when that failed.
void processReplace(const char* const* argv, bool searchPath);

// The login name of the effective user and the host's name; false (buf empty) on failure.
bool processUserName(char* buf, std::size_t size);
bool processHostName(char* buf, std::size_t size);
