// Struct history: freeing the accumulators of a sampled record.
#include "textparser/structhist.h"

#include <cstdlib>

#include "system/error.h"

namespace {

bool holdsText(int type) {
    return type == TOK_FIXEDSTRING || type == TOK_FIXEDFILENAME || type == TOK_CURRENTFILE_X;
}

// Frees what cells owns; answers whether an array row was met.
bool freeCells(const ParseTableRow* table, ShAccumCell* cells) {
    bool sawArray = false;
    if (!table || !cells) return false;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (row.type & REDUNDANTNAME) continue;
        int type = tokenTypeOf(row.type);
        bool isArray = row.type & (EARRAY | FIXED_ARRAY);
        if (isArray &&
            (holdsText(type) || type == TOK_EMBEDDEDSTRUCT || type == TOK_U8 || type == TOK_BOOL ||
             type == TOK_INT16 || type == TOK_INT || type == TOK_INT64 || type == TOK_F32)) {
            sawArray = true;
            continue;
        }
        if (holdsText(type)) {
            std::free(cells[i].text);
            cells[i].text = nullptr;
        } else if (type == TOK_EMBEDDEDSTRUCT && cells[i].nested) {
            sawArray |= freeCells(static_cast<const ParseTableRow*>(row.subtable), cells[i].nested);
            std::free(cells[i].nested);
            cells[i].nested = nullptr;
        }
    }
    return sawArray;
}

}  // namespace

void shFreeSampleData(const ParseTableRow* table, ShEntry* entry) {
    if (!entry || !entry->sampleData) return;
    if (freeCells(table, static_cast<ShAccumCell*>(entry->sampleData)))
        errorPrintf("shFreeSampleData is not compatible with array fields");
    std::free(entry->sampleData);
    entry->sampleData = nullptr;
}
