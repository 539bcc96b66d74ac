// Crash reports: the exception filter that writes the report text, the context the application
// keeps up to date for it, and the registry of threads for crash dumps.
#pragma once

#include "platform/crashsignal.h"

#include <cstdint>

inline constexpr int kCrashReportSize = 20480;
inline constexpr int kCrashStackTextSize = 10240;
inline constexpr int kCrashErrorTextMax = 1000;
inline constexpr int kCrashMaxThreads = 128;
inline constexpr int kCrashVersionMax = 511;
inline constexpr int kCrashGameProgressMax = 100;
inline constexpr int kCrashProgramPathShown = 49;   // longer paths show "..." and their end

// The filter every long-lived thread runs under: writes the report (to standard error, as
// there is no crash-report library to take it) and answers 1 (the thread's handler ends the
// process with exit code 1) or 0 (the system's own handling follows). Signal-safe.
int crashExceptionFilter(uint32_t exceptionCode, const CrashSignalInfo* exception);
// Routes the fault signals of the whole process to crashExceptionFilter; false when the
// system refused. The program calls it once at start-up unless told to run without it.
bool crashHandlerInstall();
// Prepares the calling long-lived thread (its own stack for reporting a stack overflow).
bool crashHandlerThreadInit();

// Thread registry for crash dumps: at most 128 threads; once full, the record of a thread that
// has ended is reused. handle may be null.
void crashRegisterThread(void* handle, uint32_t threadId);
void crashRegisterThreadId(uint32_t threadId);    // the stack walker's list, also 128
void crashDisableThreadRegistry(bool disabled);
void crashInitLocks();
bool crashThreadRegistered(uint32_t threadId);   // for diagnostics

// Crash context. Each value is copied; null clears it.
void crashSetVersion(const char* text);              // at most 511 characters
void crashSetConnectionInfo(const char* text);
void crashSetExtraInfo(const char* text);
void crashSetGameProgress(const char* text);         // at most 100 characters
void crashSetRendererInfoFile(const char* path);
void crashSetLauncherLog(const char* path);
void crashSetCommandLine(const char* text);          // the quoted arguments of the process
void crashSetAccountName(const char* text);
void crashSetPlayerName(const char* text);
void crashSetMapServer(const char* text);
void crashSetServerTime(uint32_t serverSeconds);
// The command line kept for a crash-report library (none exists here to take it).
const char* crashCommandLine();

// Hooks for modules not below this one. Each is called from inside the crash filter, so it
// must not allocate, lock or wait.
// The in-memory log: receives "Exception caught: <name>" (unset: not logged).
void crashSetMemlogHook(void (*memlogLine)(const char* text));
// This host's address as text (unset: "0.0.0.0", the text of no address).
void crashSetHostAddressHook(const char* (*hostAddress)());
// Checks every memory pool's free list, 1 when all are sound. Unset: the report leaves the
// heap line out rather than claim a heap nobody checked is sound.
void crashSetFreelistCheckHook(int (*verifyAllFreelists)());
// The archive layer's last error text (unset: empty).
void crashSetArchiveErrorHook(const char* (*lastArchiveError)());
