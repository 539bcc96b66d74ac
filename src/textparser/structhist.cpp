// Struct history: sampling tracked records, their performance logs, and freeing accumulators.
#include "textparser/structhist.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/stuffbuff.h"
#include "file/file.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/timing.h"
#include "textparser/textparser.h"
#include "textparser/tokenstore.h"

namespace {

constexpr uint8_t kShStopped = 1;
// Says that the entry's last sample time is valid. Without it the next sample counts as the first
// of a period and covers no time.
constexpr uint8_t kShSampled = 2;

// The sampler words of an entry.
static_assert(sizeof(intptr_t) >= sizeof(int64_t), "the last sample time needs 64 bits");
// Word 0 holds the time of the last sample in ticks; word 1 holds the bits of a float, the seconds
// sampled so far in this period.
static_assert(sizeof(intptr_t) >= sizeof(float));
int64_t lastSampleTime(const ShEntry* h) { return int64_t(h->samplerWords[0]); }
void setLastSampleTime(ShEntry* h, int64_t ticks) { h->samplerWords[0] = intptr_t(ticks); }
float sampledSeconds(const ShEntry* h) {
    float seconds;
    // The float's bytes are copied, not converted: a cast from the integer word would give its
    // numeric value instead.
    std::memcpy(&seconds, &h->samplerWords[1], sizeof seconds);
    return seconds;
}
void setSampledSeconds(ShEntry* h, float seconds) {
    // The float may fill only part of the word, so the rest is cleared first.
    h->samplerWords[1] = 0;
    std::memcpy(&h->samplerWords[1], &seconds, sizeof seconds);
}

bool holdsText(int type) {
    return type == TOK_FIXEDSTRING || type == TOK_FIXEDFILENAME || type == TOK_CURRENTFILE_X;
}

bool isArrayRow(const ParseTableRow& row) { return row.type & (EARRAY | FIXED_ARRAY); }

// A row that history keeps a cell for, array or not.
bool isSampledType(int type) {
    return shIsNumericType(type) || holdsText(type) || type == TOK_EMBEDDEDSTRUCT;
}

const ParseTableRow* subtableOf(const ParseTableRow& row) {
    return static_cast<const ParseTableRow*>(row.subtable);
}

// One zeroed cell per row, so that cell i belongs to row i wherever a table and its cells are
// walked together. The extra cell keeps the request above zero bytes for a table without rows.
ShAccumCell* newCells(const ParseTableRow* table) {
    return static_cast<ShAccumCell*>(
        std::calloc(size_t(ParserTableRowCount(table)) + 1, sizeof(ShAccumCell)));
}

// Frees what cells owns; answers whether an array row was met.
bool freeCells(const ParseTableRow* table, ShAccumCell* cells) {
    // Frees the texts and nested cells but not the cells array itself, which the caller releases.
    // table must be the one the cells were made for, as its rows decide which member of each cell
    // is in use.
    bool sawArray = false;
    if (!table || !cells) return false;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (row.type & REDUNDANTNAME) continue;
        int type = tokenTypeOf(row.type);
        if (isArrayRow(row) && isSampledType(type)) {
            // Sampling never stores anything in an array row's cell, so there is nothing to free,
            // only something to report.
            sawArray = true;
            continue;
        }
        if (holdsText(type)) {
            std::free(cells[i].text);
            cells[i].text = nullptr;
        } else if (type == TOK_EMBEDDEDSTRUCT && cells[i].nested) {
            sawArray |= freeCells(subtableOf(row), cells[i].nested);
            std::free(cells[i].nested);
            cells[i].nested = nullptr;
        }
    }
    return sawArray;
}

// Adds value times elapsed seconds to each numeric cell; dt is the time since the previous sample,
// so a value is weighted with the interval that ends at it. A field read as 30 after 2 s and as 60
// after 1 more has the sum 30 * 2 + 60 * 1 = 120, which appendAverages divides by 3 s to log 40.
void sampleCells(const ParseTableRow* table, const void* record, ShAccumCell* cells, double dt) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        int type = tokenTypeOf(row.type);
        if (!shRowVisited(row) || !isSampledType(type)) continue;
        if (isArrayRow(row)) {
            errorPrintf("shSampleInternal is not compatible with array fields");
            continue;
        }
        if (shIsNumericType(type)) {
            double value = shGetNumber(table, i, record, 0);
            if (value == 0) continue;
            // Float fields with the percent format are summed as percentages: 0.25 goes in as 25.
            if (type == TOK_F32 && formatKindOf(row.format) == FORMAT_PERCENT) value *= 100;
            cells[i].sum += float(value * dt);
        } else if (holdsText(type)) {
            const char* text = tokenStoreGetString(i, table, record, 0);
            // Empty and missing text are treated alike: both drop the text kept so far.
            if (text && !*text) text = nullptr;
            // A reference, so that the assignments below change the cell. Texts are not averaged;
            // the cell keeps the latest one and is copied anew only when it differs.
            char*& kept = cells[i].text;
            if (!text) {
                std::free(kept);
                kept = nullptr;
            } else if (!kept || std::strcmp(kept, text) != 0) {
                std::free(kept);
                kept = strdup(text);
            }
        } else {
            const void* sub = tokenStoreGetStruct(i, table, record, 0);
            const ParseTableRow* subtable = subtableOf(row);
            // An absent embedded record adds nothing to its sums, yet the entry's seconds go on
            // counting, so its fields average as if they were 0 for that time.
            if (!sub || !subtable) continue;
            // Made the first time the embedded record is present, then kept for later samples.
            if (!cells[i].nested) cells[i].nested = newCells(subtable);
            if (cells[i].nested) sampleCells(subtable, sub, cells[i].nested, dt);
        }
    }
}

void sampleAt(ShEntry* h, const void* record, int64_t time) {
    if (!h->sampleData) h->sampleData = newCells(h->parseTable);
    if (!h->sampleData) return;
    // The first sample of a period has dt 0: it adds nothing to the sums but records the texts and
    // sets the starting time. Later times must not run backwards, or the interval would be
    // subtracted.
    double dt = (h->flags & kShSampled) ? timerTicksToSeconds(time - lastSampleTime(h)) : 0.0;
    sampleCells(h->parseTable, record, static_cast<ShAccumCell*>(h->sampleData), dt);
    setSampledSeconds(h, sampledSeconds(h) + float(dt));
    setLastSampleTime(h, time);
    h->flags |= kShSampled;
}

// Starts a new period in the same cells: sums go to 0, while texts and nested cells stay allocated
// for the next samples. Nested cells that were never made are null and are passed over.
void resetSums(const ParseTableRow* table, ShAccumCell* cells) {
    if (!table || !cells) return;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        int type = tokenTypeOf(row.type);
        if (!shRowVisited(row) || isArrayRow(row)) continue;
        if (shIsNumericType(type)) cells[i].sum = 0;
        else if (type == TOK_EMBEDDEDSTRUCT) resetSums(subtableOf(row), cells[i].nested);
    }
}

// The columns: each visited single field, those of embedded records in their place.
void appendHeader(StuffBuff* line, const ParseTableRow* table) {
    // Has to skip exactly the rows that appendAverages skips and go into embedded records at the
    // same point, or the values would end up under the wrong names.
    for (int i = 0; table && !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        int type = tokenTypeOf(row.type);
        if (!shRowVisited(row) || !isSampledType(type) || isArrayRow(row)) continue;
        if (type == TOK_EMBEDDEDSTRUCT) appendHeader(line, subtableOf(row));
        else growBufPrintf(line, "\"%s\",", row.name ? row.name : "");
    }
}

// A quoted text field; quotes inside it are doubled, so that the line still splits into the
// header's columns.
void appendQuoted(StuffBuff* line, const char* text) {
    growBufAppend("\"", line);
    for (const char* at = text ? text : ""; *at; ++at) {
        // Holds the character, a second quote if it is one, and the terminator; the text a"b is
        // thus written as "a""b" and a comma.
        char c[3] = {*at, *at == '"' ? '"' : '\0', '\0'};
        growBufAppend(c, line);
    }
    growBufAppend("\",", line);
}

void appendAverages(StuffBuff* line, const ParseTableRow* table, const ShAccumCell* cells,
                    float seconds) {
    for (int i = 0; table && !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        int type = tokenTypeOf(row.type);
        if (!shRowVisited(row) || !isSampledType(type) || isArrayRow(row)) continue;
        if (type == TOK_EMBEDDEDSTRUCT) {
            // Goes on with null cells when the embedded record was never present, so that its
            // columns are still filled, with 0 or an empty text, and those after it stay in place.
            appendAverages(line, subtableOf(row), cells ? cells[i].nested : nullptr, seconds);
        } else if (holdsText(type)) {
            appendQuoted(line, cells ? cells[i].text : nullptr);
        } else {
            // A history sampled over no time has no average: it logs 0.
            double average = cells && seconds > 0 ? double(cells[i].sum) / double(seconds) : 0.0;
            // Measured from the floor, so it lies between 0 and 1 for negative averages too.
            // Averages within 0.001 of a whole number are printed without decimals: 2.9995 becomes
            // 3, whereas 2.5 becomes 2.500000.
            double fraction = average - std::floor(average);
            if (fraction < 0.001 || fraction > 0.999) growBufPrintf(line, "%1.f,", average);
            else growBufPrintf(line, "%f,", average);
        }
    }
}

void writeLog(const ShCollection* collection, ShEntry* h, const char* date) {
    char path[kFilePathSize];
    const char* name = h->name ? h->name : "";
    // snprintf returns the length the whole path needs, so a result of the buffer size or more
    // means it was cut off, and such a path is refused below.
    int length = std::snprintf(path, sizeof path, kShLogPathFormat, collection->folder, name);
    // The name comes with the record: it may not climb out of the log folder.
    if (length < 0 || length >= int(sizeof path) || !*name || !fileIsSafeGamePath(name) ||
        !fileIsSafeGamePath(collection->folder)) {
        consolePrintf("Not logging, failed to open %s\n", length >= 0 ? path : name);
        return;
    }
    mkdirtree(path);
    // Asked before opening, because append mode creates the file and it would then always seem to
    // exist.
    bool fresh = !fileExists(path);
    FileWrapper* file = x_fopen(path, "a");
    if (!file) {
        consolePrintf("Not logging, failed to open %s\n", path);
        return;
    }
    // The whole text is gathered here and written with one call. The buffer is first used after
    // the last early return, so the single free at the end is enough.
    StuffBuff line{};
    if (fresh) {
        growBufAppend("\"Date\",", &line);
        appendHeader(&line, h->parseTable);
        growBufAppend("\n", &line);
    }
    growBufPrintf(&line, "\"%s\",", date);
    appendAverages(&line, h->parseTable, static_cast<const ShAccumCell*>(h->sampleData),
                   sampledSeconds(h));
    growBufAppend("\n", &line);
    if (x_fwrite(line.text, 1, size_t(line.length), file) != size_t(line.length))
        consolePrintf("Not logging, failed to write %s\n", path);
    x_fclose(file);
    growBufFree(&line);
}

void destroyHistory(ShEntry* h) {
    // The samples go first: freeing them needs the parse table and data pointer held in the entry
    // that the next call destroys.
    shFreeSampleData(h->parseTable, h);
    shEntryDestroy(h);
}

template <class Fn>
void forEachHistory(StashTable table, Fn fn) {
    // fn runs in the middle of the iteration, so it should not add to or remove from the table
    // being walked.
    StashTableIterator it;
    stashGetIterator(table, &it);
    StashElement element;
    while (stashGetNextElement(&it, &element))
        fn(stashElementGetKey(element), static_cast<ShEntry*>(stashElementGetValue(element)));
}

}  // namespace

bool shRowVisited(const ParseTableRow& row) {
    if (row.type & REDUNDANTNAME) return false;
    switch (formatKindOf(row.format)) {
        case FORMAT_IP:
        case FORMAT_FRIENDLYDATE:
        case FORMAT_FRIENDLYSS2000:
        case FORMAT_DATESS2000: return false;
        default: return true;
    }
}

// Must list the same types as shGetNumber, which returns 0 for any other; a type added only here
// would be logged as 0.
bool shIsNumericType(int tokenType) {
    switch (tokenType) {
        case TOK_U8:
        case TOK_BOOL:
        case TOK_INT16:
        case TOK_INT:
        case TOK_INT64:
        case TOK_F32: return true;
        default: return false;
    }
}

double shGetNumber(const ParseTableRow* table, int row, const void* record, int index) {
    switch (tokenTypeOf(table[row].type)) {
        case TOK_U8:
        case TOK_BOOL: return tokenStoreGetU8(row, table, record, index);
        case TOK_INT16: return tokenStoreGetInt16(row, table, record, index);
        case TOK_INT: return tokenStoreGetInt(row, table, record, index);
        // A double holds whole numbers exactly only up to 2^53, so larger 64-bit values are
        // rounded.
        case TOK_INT64: return double(tokenStoreGetInt64(row, table, record, index));
        case TOK_F32: return tokenStoreGetFloat(row, table, record, index);
        default: return 0.0;
    }
}

void shFreeSampleData(const ParseTableRow* table, ShEntry* entry) {
    if (!entry || !entry->sampleData) return;
    if (freeCells(table, static_cast<ShAccumCell*>(entry->sampleData)))
        errorPrintf("shFreeSampleData is not compatible with array fields");
    std::free(entry->sampleData);
    entry->sampleData = nullptr;
}

ShCollection* shCollectionCreate() {
    auto* collection = static_cast<ShCollection*>(std::calloc(1, sizeof(ShCollection)));
    if (!collection) return nullptr;
    // Live histories are keyed by the address of their record, stopped ones by a running number,
    // since their record's address may be used again.
    collection->histories = stashTableCreateAddress(128, __FILE__, __LINE__);
    collection->stopped = stashTableCreateInt(16, __FILE__, __LINE__);
    std::snprintf(collection->folder, sizeof collection->folder, "%s", kShDefaultFolder);
    return collection;
}

void shCollectionFree(ShCollection* collection) {
    if (!collection) return;
    // Entries are destroyed without being logged; samples since the last shDumpAll are lost unless
    // that is called first.
    auto destroy = [](const void*, ShEntry* h) { destroyHistory(h); };
    forEachHistory(collection->histories, destroy);
    forEachHistory(collection->stopped, destroy);
    stashTableDestroy(collection->histories);
    stashTableDestroy(collection->stopped);
    std::free(collection);
}

// table and name count only for the first sample of a record; later calls find the entry by
// address and use what it was created with. The record has to stay alive until shStop, because
// shDumpAll reads every live record through its key.
void shSample(ShCollection* collection, const void* record, const ParseTableRow* table,
              int64_t time, const char* name) {
    if (!collection || !record || !table) return;
    ShEntry* h = nullptr;
    if (!stashFindPointer(collection->histories, record, &h) || !h) {
        h = shEntryCreate(table, name);
        if (!h) return;
        stashAddPointer(collection->histories, record, h, false);
    }
    sampleAt(h, record, time);
}

void shStop(ShCollection* collection, const void* record) {
    if (!collection || !record) return;
    void* value = nullptr;
    if (!stashRemovePointer(collection->histories, record, &value) || !value) return;
    auto* h = static_cast<ShEntry*>(value);
    // The last read of the record, which the caller may free after this call. The time comes from
    // the CPU tick clock, so the times given to shSample and shDumpAll must be ticks of the same
    // clock.
    sampleAt(h, record, timerCpuTicks64());
    h->flags |= kShStopped;
    // Key 0 marks an empty slot: the count starts at 1.
    stashIntAddPointer(collection->stopped, ++collection->stopCount, h, false);
}

void shDumpAll(ShCollection* collection, int64_t time) {
    if (!collection) return;
    char date[64];
    // Taken once, so that all rows of one dump carry the same date.
    std::snprintf(date, sizeof date, "%s", timeCurrentDateString());
    forEachHistory(collection->histories, [&](const void* record, ShEntry* h) {
        if (!(h->flags & kShSampled)) return;
        // Brings the sums up to time before they are logged.
        sampleAt(h, record, time);
        writeLog(collection, h, date);
        resetSums(h->parseTable, static_cast<ShAccumCell*>(h->sampleData));
        // With the flag cleared, the sample at the end gets dt 0 instead of the distance from the
        // zeroed last time. It starts the next period at the same time at which this one ended, so
        // no interval is lost or counted twice.
        h->flags &= uint8_t(~kShSampled);
        setLastSampleTime(h, 0);
        setSampledSeconds(h, 0);
        sampleAt(h, record, time);
    });
    forEachHistory(collection->stopped, [&](const void*, ShEntry* h) {
        // No further sample is taken, as the record may be gone; shStop took the final one.
        if (h->flags & kShSampled) writeLog(collection, h, date);
        destroyHistory(h);
    });
    // Until this call the table still holds pointers to the entries just destroyed. stopCount is
    // not reset, so later keys go on from it.
    stashTableClear(collection->stopped);
}
