// Struct history: time-weighted averages of the numeric fields of tracked records, appended as
// rows of comma-separated performance logs, one file per tracked record.
#pragma once

#include <cstdint>

#include "core/stashtable.h"
#include "core/tpsupport.h"
#include "file/parsetable.h"

// One accumulator per row of the sampled record's table: a time-weighted sum for a number, the
// latest text for a string, the nested accumulators of an embedded record. Zeroed when made.
union ShAccumCell {
    float sum;
    char* text;
    ShAccumCell* nested;
};

// The rows that history and field arithmetic look at: not REDUNDANTNAME, and not formatted as
// an address or a date (whose averages and sums mean nothing).
bool shRowVisited(const ParseTableRow& row);
// U8, BOOL, INT16, INT, INT64 and F32.
bool shIsNumericType(int tokenType);
// Element index of a numeric field as a double; 0 for other types.
double shGetNumber(const ParseTableRow* table, int row, const void* record, int index);

// Frees what the entry's accumulators own by the table (texts, nested accumulators), then the
// accumulators themselves, and clears entry->sampleData. Array fields are never sampled: a table
// that has them is reported ("shFreeSampleData is not compatible with array fields") and their
// rows are skipped. Nothing for a null entry or sample.
void shFreeSampleData(const ParseTableRow* table, ShEntry* entry);

inline constexpr int kShFolderSize = 260;
inline constexpr char kShDefaultFolder[] = "perflogs";
// The logs are "./<folder>/<history name>.csv", relative to the game folder.
inline constexpr char kShLogPathFormat[] = "./%s/%s.csv";

// The histories of one set of tracked records. Each history is an ShEntry: its sampler words
// hold the time of the last sample (timer ticks) and the sampled seconds (a float).
struct ShCollection {
    StashTable histories;  // by the tracked record's address
    StashTable stopped;    // by stopCount at the time of the stop
    int stopCount;
    char folder[kShFolderSize];  // a game-folder relative name, "perflogs" at creation
};

ShCollection* shCollectionCreate();
// Frees every history, stopped or not, and both tables.
void shCollectionFree(ShCollection* collection);

// Samples the record at time (timer ticks, as timerCpuTicks64), starting a history named name
// for it when it has none. Each number adds value times the seconds since the last sample (a
// PERCENT float its value times 100); each text keeps its latest value; array fields are
// reported and skipped.
void shSample(ShCollection* collection, const void* record, const ParseTableRow* table,
              int64_t time, const char* name);
// Samples once more now, and keeps the history apart until the next dump writes it: the record
// may be freed after this.
void shStop(ShCollection* collection, const void* record);
// Appends one line of averages to every sampled history's log (a header line first for a new
// file), starts each running history's next interval at time and frees the stopped ones. A
// log that cannot be opened, or whose name would leave the game folder, is reported on the
// console ("Not logging, failed to open %s") and skipped.
void shDumpAll(ShCollection* collection, int64_t time);
