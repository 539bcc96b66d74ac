// Struct history: the accumulators kept per sampled record, and their freeing.
#pragma once

#include "core/tpsupport.h"
#include "file/parsetable.h"

// One accumulator per row of the sampled record's table: a time-weighted sum for a number, the
// latest text for a string, the nested accumulators of an embedded record. Zeroed when made.
union ShAccumCell {
    float sum;
    char* text;
    ShAccumCell* nested;
};

// Frees what the entry's accumulators own by the table (texts, nested accumulators), then the
// accumulators themselves, and clears entry->sampleData. Array fields are never sampled: a table
// that has them is reported ("shFreeSampleData is not compatible with array fields") and their
// rows are skipped. Nothing for a null entry or sample.
void shFreeSampleData(const ParseTableRow* table, ShEntry* entry);
