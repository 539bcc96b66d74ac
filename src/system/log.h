// Logging: categorized messages and named log files, handed to one writer thread that owns
// every log file, so that callers only format and copy their text and never wait for the disk.
//
// Where the files are: the log folder is "<game folder>/logs/<name>/" for logInit(name), the
// game folder being the one that holds the data folder (the working directory of the client,
// so "./logs/game/" for the game itself). A name that is a full path ("/var/log/vtr", or a
// Windows-style "c:\logs" or "\\server\logs") is the folder itself. Each category writes
// "<log folder>/<category name>.log"; named logs write "<log folder>/<file name>".
//
// The log module puts its hooks into the error reports (log folder, category 0 for fatal
// errors, stopping the writer), the network layer (category 6, "packets", and the folder of
// its statistics and dumps) and the RSA layer (its failures, category 3) itself, the first
// time logInit runs or a text is queued; start-up calls logInit before anything else logs.
#pragma once

#include <cstdarg>
#include <cstdint>

// The categories; each writes the file named after it (see logWrite).
enum LogCategory : int {
    kLogCrashDetails = 0,
    kLogDebug = 1,
    kLogPersist = 2,
    kLogError = 3,
    kLogOld = 4,
    kLogTestClient = 5,
    kLogPackets = 6,
    kLogDelete = 7,
    kLogOffline = 8,
    kLogSystemSpecs = 9,
    kLogOverloadProtection = 10,
    kLogCharSlotApply = 11,
    kLogEntity = 12,
    kLogPowers = 13,
    kLogSupergroup = 14,
    kLogBug = 15,
    kLogChat = 16,
    kLogCheaters = 17,
    kLogRewards = 18,
    kLogSzeRewards = 19,
    kLogSurvey = 20,
    kLogCmds = 21,
    kLogInternalCmds = 22,
    kLogRateGuard = 23,
    kLogAdmin = 24,
    kLogPerformance = 25,
    kLogDuplicateMessageIds = 26,
    kLogAccount = 27,
    kLogTransaction = 28,
    kLogArenaEvent = 29,
    kLogAuction = 30,
    kLogXaction = 31,
    kLogDeletedArcs = 32,
    kLogMissionServer = 33,
    kLogIop = 34,
    kLogStatServer = 35,
    kLogTurnstile = 36,
    kLogCategoryCount = 37,
};

// Options of logWrite and logPrintf.
inline constexpr int kLogOptionStderr = 1;        // also print the text on standard error
inline constexpr int kLogOptionOnce = 2;          // drop a text already logged in this run
inline constexpr int kLogOptionAlwaysFile = 4;    // write the file even with a callback installed
inline constexpr int kLogOptionStderrAlways = 8;  // print on standard error, enabled or not

inline constexpr int kLogPathMax = 260;                  // the log folder and the default file
inline constexpr int kLogItemBytes = 32;                 // the ring's unit
inline constexpr int kLogItemHeaderBytes = 12;           // before a message's bytes in its first item
inline constexpr int kLogQueueItemsInitial = 4096;
inline constexpr int kLogQueueItemsLimit = 65536;        // growth stops here, but for one large message
inline constexpr int kLogQueueSizeMaxBytes = 1 << 30;    // logSetQueueSize
inline constexpr int kLogFileBufferBytes = 8192;         // per open file
inline constexpr int kLogIdleCloseSeconds = 601;
inline constexpr int64_t kLogRotateBytes = 500000000;    // a file this large continues in "_1", "_2"...
inline constexpr int64_t kLogRotateBytesGzip = 62500000; // compressed size of a ".log.gz" file
inline constexpr int kLogShutdownAbortSeconds = 180;
inline constexpr int kLogShutdownGiveUpSeconds = 300;
inline constexpr int kLogFlushGiveUpSeconds = 30;
inline constexpr int kLogSortSlots = 120;                // one a second of a two-minute window
inline constexpr int64_t kLogSortHoldLimit = 1073741824; // bytes of sorted lines held back at most

// The items a message of length bytes (its terminator included) occupies in the ring.
constexpr int logItemsForLength(int length) { return (length + kLogItemHeaderBytes - 1) / kLogItemBytes + 1; }

// Sets the default file "<name>.log" when none is set yet, and the log folder (made on disk).
void logInit(const char* name);
// The log folder, ending in a separator; set up from an empty name when logInit has not run.
const char* logGetDir();

// Every category's level is 0: messages of level 0 and below are written.
bool logIsEnabled(int category, int level);
// A categorized message: "YYMMDD HH:MM:SS <level> <text>" in the category's file.
void logWrite(int category, int level, int options, const char* text);
// Formats, makes the text end in "\n" and writes it with logWrite.
void logPrintf(int category, int level, int options, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Receives every categorized message instead of its file (or, with kLogOptionAlwaysFile, after
// it). Null removes it.
using LogCallback = void (*)(int category, const char* text);
void logSetCallback(LogCallback callback);

// A named-log line: "MM-DD-YYYY HH:MM:SS", the process id in 5 columns, the line number in
// 6, the text; "\n" is added when the format holds none. A null file is the default file.
// With the verbose level at 2 the line is also printed on the console.
void logNamedPrintf(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logNamedVPrintf(const char* file, const char* format, va_list args);
// A line of "packets.log", handed first to the packet-log callback when one is installed.
void packetLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
using LogPacketCallback = void (*)(const char* file, const char* format, va_list args);
LogPacketCallback logSetPacketCallback(LogPacketCallback callback);   // answers the previous one
// Category 4 at level 2, which is only written once that category's level reaches 2.
void verbosePrintf2(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hands length bytes (the terminator included) to the writer for the file; the first call
// starts the writer. In text mode the file is "<name>.txt" instead of "<name>.log". A name
// that begins with a drive letter and ':', '.', '/' or two backslashes is used as it is; any
// other lies in the log folder. A null file is the default file.
void logQueueBytes(const char* text, int length, const char* file, bool textMode);
// logQueueBytes of the text and its terminator, not in text mode.
void logQueueText(const char* text, const char* file);
// Compressed forms, for producers with a lot to write: the text goes to "<name>.log.gz"; a
// sorted block is split into lines at the separator (null: "\n"), and each line reaches its
// file in the order of the "YYMMDD HH:MM:SS" stamp it begins with, once that second is a
// minute old. Nothing in the client queues these yet.
void logQueueGzipText(const char* text, const char* file);
void logQueueSortedBlock(const char* text, const char* separator, const char* file);

// Stops the writer, waiting up to 180 s for it to write what is queued and then, after
// throwing the rest away, up to 300 s in all. 0: it ended in the first wait; -1: it ended
// after the abort; -2: it did not end. Runs at process exit and on an interrupt by itself.
int logShutdown();
// Waits (at most 30 s) until everything queued so far is in its files and every sorted line
// is written, whatever its age. Other producers wait meanwhile.
void logFlush();

// Date mode: every file name gets the suffix "_YYYY-MM-DD-HH-00-00" of the line it writes
// (to the second, "_YYYY-MM-DD-HH-MM-SS", when the hourly file exists or is full).
void logSetDateMode(bool on);
bool logGetDateMode();
void logSetDefaultFile(const char* name);   // at most 259 characters are kept
// The ring's item count and its growth limit both become the smallest power of two not below
// bytes (at most 2^30), divided by 32. Call it before anything is queued: the ring then made
// has that size; once it exists, only the limit changes.
void logSetQueueSize(int bytes);
// Each output may be null: the bytes written to log files since the last call (the count then
// starts again), the ring's items in use and its size, the bytes of sorted lines held back and
// the most that is held.
void logGetStats(int64_t* bytesWritten, int* itemsUsed, int* ringItems, int64_t* heldBytes, int64_t* holdLimit);
// Messages lost because their file could not be opened or written: each such file is also
// reported once as an error.
int64_t logGetDroppedCount();

// The size at which a file continues in the next one (gzip files: an eighth of it, compressed).
// Tests lower it; the program keeps kLogRotateBytes.
void logSetRotateBytes(int64_t bytes);
