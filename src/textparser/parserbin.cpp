// Binary cache files: the header, the source-file section, the table-level binary writer and
// reader, and the layout checksum of parse tables.
#include "textparser/parserbin.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <utility>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "net/crypt.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"

namespace {

constexpr size_t kBinPathSize = kFileListPathSize;  // paths up to 259 characters

// Drops a write buffer without writing anything.
void discard(SimpleBuf* buffer) {
    buffer->writing = false;
    SimpleBufClose(buffer);
}

bool readU32(SimpleBuf* buffer, uint32_t* value) {
    if (SimpleBufReadU32(buffer, value) == 4) return true;
    consolePrintf("SerializeReadData: failed reading data\n");
    return false;
}

bool rowWritten(uint32_t type, uint32_t includeMask, uint32_t excludeMask) {
    if (type & REDUNDANTNAME) return false;
    if (includeMask && !(type & includeMask)) return false;
    return !(excludeMask && (type & excludeMask));
}

// ---- Layout checksum ----

void feedWord(uint32_t value) {
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    cryptAdler32Update(bytes, sizeof bytes);
}

void feedText(const char* text) {
    if (text) cryptAdler32Update(text, std::strlen(text));
}

void feedDefines(const StaticDefine* list) {
    int mode = 0;
    for (const StaticDefine* d = list; d->key || d->kind; ++d) {
        switch (d->kind) {
            case kStaticDefineInt:
            case kStaticDefineString:
                mode = d->kind;
                break;
            case kStaticDefineContext:
                if (d->context && *d->context) defineContextChecksum(*d->context);
                break;
            default:
                feedText(d->key);
                if (mode == kStaticDefineInt)
                    feedWord(uint32_t(d->value));
                else if (mode == kStaticDefineString)
                    feedText(d->text);
                break;
        }
    }
}

// Tables being fed, innermost last: a nested table that is already one of them is not fed
// again, so tables that refer back to an enclosing one at any depth end.
void feedTable(const ParseTableRow* table, std::vector<const ParseTableRow*>& open) {
    open.push_back(table);
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        if (row.type & REDUNDANTNAME) continue;
        feedText(row.name);
        feedWord(row.type);
        switch (tokenFieldMeaning(table, i, 0)) {
            case FIELD_NUM_ELEMENTS:
            case FIELD_DEFAULT:
            case FIELD_STRING_LENGTH:
            case FIELD_SIZE:
                feedWord(uint32_t(row.param));
                break;
            case FIELD_DEFAULT_STRING:
                feedText(reinterpret_cast<const char*>(row.param));
                break;
            default:
                break;
        }
        if (tokenTypeOf(row.type) == TOK_EMBEDDEDSTRUCT && row.subtable) {
            auto* sub = static_cast<const ParseTableRow*>(row.subtable);
            bool enclosing = false;
            for (const ParseTableRow* t : open)
                enclosing = enclosing || t == sub;
            if (!enclosing) feedTable(sub, open);
        }
        if (const StaticDefine* defines = tokenDefineList(table, i)) feedDefines(defines);
    }
    open.pop_back();
}

const ParseTableRow* g_baseLayoutTable = nullptr;

// ---- The table reader ----
// Most of a bin file is 32-bit integers, floats and booleans (alone or in fixed arrays), heap
// texts, growing arrays of integers and texts, and nested records in place or in growing arrays.
// The table reader reads these itself: the words and texts go straight from the buffer into
// their fields, and the records of an array follow the steps made for their table once per read
// rather than a walk of the table's rows for every record. The values stored, the reports and
// the failures are the types' readers', which read everything else and every field whose bytes
// are not all in the buffer. Rows that read nothing take no step, and words that lie next to
// each other in both the file and the record are copied at once.

struct RowStep {
    enum Kind : uint8_t { kReader, kWords, kBytes, kText, kWordArray, kTextArray, kRecord, kRecords };
    Kind kind;
    int row;
    uint32_t offset;    // the field's, in the record
    uint32_t words;     // kWords and kBytes: how many
    TokenReadBinFn op;  // the type's reader (or its walker); null reads nothing
};
using RowSteps = std::vector<RowStep>;

RowStep stepOf(const ParseTableRow* table, int i) {
    const ParseTableRow& row = table[i];
    // A single field goes straight to its type's reader, as its walker would send it.
    const TokenReadBinFn typeOp = tokenTypeOfRow(row).ops.readbin;
    RowStep step{RowStep::kReader, i, row.offset, 0,
                 tokenHandlerFamily(row.type) == kTokenFamilySingle ? typeOp
                                                                    : tokenWalker(row.type).readbin};
    const StorageKind store = tokenStoreGetStorageKind(row.type);
    const bool littleEndian = std::endian::native == std::endian::little;
    const bool word = (typeOp == tp::intReadBin || typeOp == tp::f32ReadBin) && littleEndian;
    const bool fixedCount = store == STORE_FIXED && row.param <= intptr_t(INT32_MAX / 4);
    const uint32_t count = row.param > 0 && fixedCount ? uint32_t(row.param) : 0;
    const bool text = typeOp == tp::stringReadBin && !(row.type & POOL_STRING);
    if (word && (store == STORE_SINGLE || fixedCount)) {
        step.kind = RowStep::kWords;
        step.words = store == STORE_SINGLE ? 1 : count;
    } else if (word && store == STORE_EARRAY) {
        step.kind = RowStep::kWordArray;
    } else if (typeOp == tp::u8ReadBin && (store == STORE_SINGLE || fixedCount)) {
        step.kind = RowStep::kBytes;
        step.words = store == STORE_SINGLE ? 1 : count;
    } else if (text && store == STORE_PTR_SINGLE) {
        step.kind = RowStep::kText;
    } else if (text && store == STORE_PTR_EARRAY) {
        step.kind = RowStep::kTextArray;
    } else if (typeOp == tp::structReadBin && row.subtable && store == STORE_PTR_EARRAY) {
        step.kind = RowStep::kRecords;
    } else if (typeOp == tp::structReadBin && row.subtable && store == STORE_SINGLE) {
        step.kind = RowStep::kRecord;
    }
    return step;
}

RowSteps stepsOf(const ParseTableRow* table) {
    RowSteps steps;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        if (table[i].type & REDUNDANTNAME) continue;
        RowStep step = stepOf(table, i);
        if (step.kind == RowStep::kReader && !step.op) continue;
        RowStep* last = steps.empty() ? nullptr : &steps.back();
        if (last && step.kind == RowStep::kWords && last->kind == RowStep::kWords &&
            step.offset == last->offset + 4 * last->words && last->words + step.words < INT32_MAX / 4) {
            last->words += step.words;
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

// Whether emptying a record of the table has nothing to free: no row's destroy does anything.
bool ownsNothing(const ParseTableRow* table) {
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const uint32_t type = table[i].type;
        // A fixed array's walker destroys its elements through the type's destroy alone.
        const TokenDestroyFn op = tokenHandlerFamily(type) == kTokenFamilyEArray
                                      ? tokenWalker(type).destroy
                                      : tokenTypeOfRow(table[i]).ops.destroy;
        if (op) return false;
    }
    return true;
}

// The steps of every table whose records one read has met, made when first needed; they stay
// where they are while more are made.
// Most fields of a definition keep the zero they start with, and a zeroed record is where a
// record of an array or in place is read: there a step whose bytes are all zero (no number, an
// empty text, an empty array) leaves the field as it is, so runs of such steps are skipped by
// finding the first byte that is not zero. For each step of a run: the bytes from it to the
// run's end when they are all zero, the run's word at which it starts (an index into
// stepOfWord, which names the step each word of a run belongs to), and the step after the run.
struct ZeroSkip {
    uint32_t runBytes;  // 0: the step is no run's
    uint32_t wordBase;
    uint32_t runEnd;
};
struct ReadPlan {
    RowSteps steps;
    bool ownsNothing;
    std::vector<ZeroSkip> skips;
    std::vector<uint32_t> stepOfWord;
};

// The bytes a step takes when they are all zero, or 0 when such bytes need its reader.
uint32_t zeroBytesOf(const RowStep& step) {
    switch (step.kind) {
        case RowStep::kWords:
        case RowStep::kBytes:
            return step.words < UINT32_MAX / 8 ? 4 * step.words : 0;
        case RowStep::kText:
        case RowStep::kWordArray:
        case RowStep::kTextArray:
        case RowStep::kRecords:
            return 4;
        default:
            return 0;
    }
}

ReadPlan planOf(const ParseTableRow* table) {
    ReadPlan plan{stepsOf(table), ownsNothing(table), {}, {}};
    const size_t n = plan.steps.size();
    plan.skips.assign(n, ZeroSkip{0, 0, 0});
    for (size_t i = 0; i < n;) {
        size_t end = i;
        uint64_t total = 0;
        while (end < n && zeroBytesOf(plan.steps[end]) && total + zeroBytesOf(plan.steps[end]) < UINT32_MAX / 2)
            total += zeroBytesOf(plan.steps[end++]);
        // A run of one zero word is no quicker to skip than to read.
        if (end - i < 2) {
            i = end + (end == i);
            continue;
        }
        uint32_t toEnd = uint32_t(total);
        for (size_t k = i; k < end; ++k) {
            const uint32_t z = zeroBytesOf(plan.steps[k]);
            plan.skips[k] = ZeroSkip{toEnd, uint32_t(plan.stepOfWord.size()), uint32_t(end)};
            plan.stepOfWord.insert(plan.stepOfWord.end(), z / 4, uint32_t(k));
            toEnd -= z;
        }
        i = end;
    }
    return plan;
}

class ReadPlans {
public:
    const ReadPlan& of(const ParseTableRow* table) {
        for (const auto& [t, plan] : plans_)
            if (t == table) return plan;
        plans_.emplace_front(table, planOf(table));
        return plans_.front().second;
    }

private:
    std::forward_list<std::pair<const ParseTableRow*, ReadPlan>> plans_;
};

inline size_t bytesLeft(const SimpleBuf* in) {
    return in->position < in->size ? in->size - in->position : 0;
}

// A little-endian word; false, nothing taken, when fewer than 4 bytes are left.
inline bool takeU32(SimpleBuf* in, uint32_t* value) {
    if (bytesLeft(in) < 4) return false;
    const unsigned char* at = in->data + in->position;
    *value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    in->position += 4;
    return true;
}

// count little-endian 4-byte words into field; false, nothing taken, when fewer are left.
[[gnu::always_inline]] inline bool readWords(SimpleBuf* in, void* field, uint32_t count,
                                             int* bytes) {
    const size_t n = size_t(count) * 4;
    if (bytesLeft(in) < n) return false;
    const unsigned char* at = in->data + in->position;
    // One value and the three of a vector are nearly all of them.
    if (n == 4)
        std::memcpy(field, at, 4);
    else if (n == 12)
        std::memcpy(field, at, 12);
    else if (n)
        std::memcpy(field, at, n);
    in->position += n;
    *bytes += int(n);
    return true;
}

// count words, each stored as its low byte; false, nothing taken, when fewer are left.
inline bool readBytes(SimpleBuf* in, void* field, uint32_t count, int* bytes) {
    const size_t n = size_t(count) * 4;
    if (bytesLeft(in) < n) return false;
    const unsigned char* at = in->data + in->position;
    auto* out = static_cast<unsigned char*>(field);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = at[4 * i];
    in->position += n;
    *bytes += int(n);
    return true;
}

// A run of words cut short: each of its rows through its own reader, which reads what is there
// and reports the rest.
[[gnu::noinline]] bool readWordsByRows(SimpleBuf* in, const ParseTableRow* table,
                                       const RowStep& run, void* rec, int* bytes) {
    uint32_t left = run.words;
    for (int r = run.row; left > 0 && !parseRowIsEnd(table[r]); ++r) {
        if (table[r].type & REDUNDANTNAME) continue;
        const RowStep one = stepOf(table, r);
        if (one.kind != RowStep::kWords) continue;  // the rows between read nothing
        if (!one.op(in, table, r, rec, 0, bytes)) return false;
        left -= std::min(left, one.words);
    }
    return true;
}

// A Pascal string's text and the bytes it takes with its padding; false when the string is not
// all in the buffer or is too long for the string reader.
inline bool pascalAt(const SimpleBuf* in, const char** text, size_t* length, size_t* taken) {
    const size_t left = bytesLeft(in);
    if (left < 2) return false;
    const unsigned char* at = in->data + in->position;
    const size_t n = size_t(at[0]) | size_t(at[1]) << 8;
    *taken = (2 + n + 3) / 4 * 4;
    if (n >= tp::kBinStringMax || *taken > left) return false;
    *text = reinterpret_cast<const char*>(at + 2);
    *length = strnlen(*text, n);  // the text ends at its first zero byte
    return true;
}

char* heapCopy(const char* text, size_t n) {
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

// A Pascal string into the heap text at *slot, the old text freed: none for "". False, nothing
// taken, when the string reader has to read it.
bool readHeapText(SimpleBuf* in, char** slot, int* bytes) {
    const char* text = nullptr;
    size_t n = 0, taken = 0;
    if (!pascalAt(in, &text, &n, &taken)) return false;
    char* copy = n ? heapCopy(text, n) : nullptr;
    std::free(*slot);
    *slot = copy;
    in->position += taken;
    *bytes += int(taken);
    return true;
}

// A growing array's count; false, with the bytes that were there taken, when it is cut short.
inline bool readCount(SimpleBuf* in, uint32_t* count, int* bytes) {
    if (!takeU32(in, count)) {
        *bytes += int(SimpleBufReadU32(in, count));
        return false;
    }
    *bytes += 4;
    return true;
}

// A growing array of integers or floats into an empty field, as the array walker and the
// types' readers append them; anything else is theirs.
bool readWordArray(SimpleBuf* in, const ParseTableRow* table, const RowStep& step, void* rec,
                   int* bytes) {
    auto* array = reinterpret_cast<int**>(static_cast<char*>(rec) + step.offset);
    const size_t at = in->position;
    uint32_t count = 0;
    if (bytesLeft(in) >= 4) std::memcpy(&count, in->data + at, 4);
    if (*array || bytesLeft(in) < 4 || count > (bytesLeft(in) - 4) / 4)
        return step.op(in, table, step.row, rec, 0, bytes);
    if (count == 1) {
        int value = 0;
        std::memcpy(&value, in->data + at + 4, 4);
        eaiPush(array, value);
    } else if (count) {
        eaiCreateWithCapacity(array, int(count));
        eaiSetSize(array, int(count));
        std::memcpy(*array, in->data + at + 4, size_t(count) * 4);
    }
    in->position += 4 + size_t(count) * 4;
    *bytes += int(4 + size_t(count) * 4);
    return true;
}

// A growing array of heap texts into an empty field: each element appended as the string reader
// would, which reads those it has to.
bool readTextArray(SimpleBuf* in, const ParseTableRow* table, const RowStep& step, void* rec,
                   int* bytes) {
    auto* array = reinterpret_cast<char***>(static_cast<char*>(rec) + step.offset);
    if (*array) return step.op(in, table, step.row, rec, 0, bytes);
    uint32_t count = 0;
    if (!readCount(in, &count, bytes)) return false;
    const size_t room = std::min(size_t(count), bytesLeft(in) / 4);
    if (room > 1) eaCreateWithCapacity(array, int(std::min(room, size_t(INT32_MAX))));
    const TokenReadBinFn element = tokenTypeOfRow(table[step.row]).ops.readbin;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > INT32_MAX) return false;
        const char* text = nullptr;
        size_t n = 0, taken = 0;
        if (!pascalAt(in, &text, &n, &taken)) {
            if (!element(in, table, step.row, rec, int(i), bytes)) return false;
            continue;
        }
        eaPush(array, heapCopy(text, n));
        in->position += taken;
        *bytes += int(taken);
    }
    return true;
}

bool readRecord(ReadPlans& plans, SimpleBuf* in, const ParseTableRow* table,
                const ReadPlan* plan, bool zeroed, void* rec, int* bytes);
bool readRecords(ReadPlans& plans, SimpleBuf* in, const ParseTableRow* table, int row, void* rec,
                 int* bytes);

// A nested record in place, emptied and zeroed first as the nested-record reader does.
bool readInPlace(ReadPlans& plans, SimpleBuf* in, const ParseTableRow* table, const RowStep& step,
                 void* rec, int* bytes) {
    tp::NestedRead depth;
    if (depth.tooDeep()) return false;
    const auto* sub = static_cast<const ParseTableRow*>(table[step.row].subtable);
    void* nested = static_cast<char*>(rec) + step.offset;
    const ReadPlan& plan = plans.of(sub);
    if (!plan.ownsNothing) StructClearFields(sub, nested);
    std::memset(nested, 0, table[step.row].param > 0 ? size_t(table[step.row].param) : 0);
    return readRecord(plans, in, sub, &plan, true, nested, bytes);
}

// Inlined into the record loop: a call for each field would cost more than most fields' reads.
[[gnu::always_inline]] inline bool readRow(ReadPlans& plans, SimpleBuf* in,
                                           const ParseTableRow* table, const RowStep& step,
                                           void* rec, int* bytes) {
    char* field = static_cast<char*>(rec) + step.offset;
    switch (step.kind) {
        case RowStep::kWords:
            if (readWords(in, field, step.words, bytes)) return true;
            return readWordsByRows(in, table, step, rec, bytes);
        case RowStep::kBytes:
            if (readBytes(in, field, step.words, bytes)) return true;
            break;
        case RowStep::kText:
            if (readHeapText(in, reinterpret_cast<char**>(field), bytes)) return true;
            break;
        case RowStep::kWordArray:
        case RowStep::kTextArray:
        case RowStep::kRecords:
            // Most arrays of a record are empty: their count is read here.
            if (bytesLeft(in) >= 4 && std::memcmp(in->data + in->position, "\0\0\0\0", 4) == 0) {
                in->position += 4;
                *bytes += 4;
                return true;
            }
            if (step.kind == RowStep::kWordArray) return readWordArray(in, table, step, rec, bytes);
            if (step.kind == RowStep::kTextArray) return readTextArray(in, table, step, rec, bytes);
            return readRecords(plans, in, table, step.row, rec, bytes);
        case RowStep::kRecord:
            return readInPlace(plans, in, table, step, rec, bytes);
        case RowStep::kReader:
            break;
    }
    return !step.op || step.op(in, table, step.row, rec, 0, bytes);
}

// The number of zero bytes at data, up to limit.
inline size_t zeroPrefix(const unsigned char* data, size_t limit) {
    size_t k = 0;
    // Long runs of zeros are most of a definition's bytes: 64 of them a test.
    for (; k + 64 <= limit; k += 64) {
        uint64_t any = 0;
        for (size_t w = 0; w < 64; w += 8) {
            uint64_t word;
            std::memcpy(&word, data + k + w, 8);
            any |= word;
        }
        if (any) break;
    }
    for (; k + 8 <= limit; k += 8) {
        uint64_t word;
        std::memcpy(&word, data + k, 8);
        if (word) {
            if constexpr (std::endian::native == std::endian::little)
                return k + size_t(std::countr_zero(word)) / 8;
            break;
        }
    }
    while (k < limit && data[k] == 0) ++k;
    return k;
}

// One record image: through the table's plan when given, else row by row. A zeroed record skips
// the runs of zero steps.
bool readRecord(ReadPlans& plans, SimpleBuf* in, const ParseTableRow* table,
                const ReadPlan* plan, bool zeroed, void* rec, int* bytes) {
    uint32_t length = 0;
    if (!takeU32(in, &length)) {
        SimpleBufReadU32(in, &length);  // a short word still takes the bytes that are left
        errorPrintf("ParserReadBinaryTable: unexpected end of file\n");
        return false;
    }
    int data = 0;
    bool ok = true;
    if (plan) {
        const RowStep* steps = plan->steps.data();
        const ZeroSkip* skips = plan->skips.data();
        const size_t n = plan->steps.size();
        for (size_t i = 0; ok && i < n; ++i) {
            // Only a step that starts with a zero word may start a skip.
            if (zeroed && skips[i].runBytes && bytesLeft(in) >= 4 &&
                std::memcmp(in->data + in->position, "\0\0\0\0", 4) == 0) {
                const ZeroSkip& at = skips[i];
                const size_t zeros =
                    zeroPrefix(in->data + in->position, std::min<size_t>(at.runBytes, bytesLeft(in)));
                size_t next = at.runEnd;
                if (zeros < at.runBytes) next = plan->stepOfWord[at.wordBase + zeros / 4];
                const size_t skipped = next == at.runEnd
                                           ? at.runBytes
                                           : size_t(skips[next].wordBase - at.wordBase) * 4;
                in->position += skipped;
                data += int(skipped);
                i = next;
                if (i == n) break;
            }
            ok = readRow(plans, in, table, steps[i], rec, &data);
        }
    } else {
        for (int i = 0; ok && !parseRowIsEnd(table[i]); ++i)
            if (!(table[i].type & REDUNDANTNAME))
                ok = readRow(plans, in, table, stepOf(table, i), rec, &data);
    }
    if (!ok) {
        errorPrintf("ParserReadBinaryTable: unexpected end of file\n");
        return false;
    }
    if (bytes) *bytes += 4 + data;
    if (uint32_t(data) != length) {
        errorPrintf("ParserReadBinaryTable: datasum length not correct\n");
        return false;
    }
    return true;
}

// A growing array of nested records, as the array walker and the nested-record reader read it:
// the count, room for no more records than the data left can hold, then each record appended.
// Kept out of line so that the word and text reads above stay small.
[[gnu::noinline]] bool readRecords(ReadPlans& plans, SimpleBuf* in, const ParseTableRow* table,
                                   int row, void* rec, int* bytes) {
    uint32_t count = 0;
    if (!takeU32(in, &count)) {
        *bytes += int(SimpleBufReadU32(in, &count));
        return false;
    }
    *bytes += 4;
    if (!count) return true;
    const size_t room = std::min(size_t(count), bytesLeft(in) / 4);
    if (room > 1) tokenStoreReserveArray(row, table, rec, int(std::min(room, size_t(INT32_MAX))));
    const auto* sub = static_cast<const ParseTableRow*>(table[row].subtable);
    const size_t size = table[row].param > 0 ? size_t(table[row].param) : 0;
    const ReadPlan& plan = plans.of(sub);
    void*** array = static_cast<void***>(tokenStoreField(row, table, rec));
    for (uint32_t i = 0; i < count; ++i) {
        if (i > INT32_MAX) return false;
        tp::NestedRead depth;
        if (depth.tooDeep()) return false;
        // A zeroed record appended to the array, as the field store makes one.
        void* nested = std::calloc(1, size ? size : 1);
        if (!nested) return false;
        eaPush(array, nested);
        if (!readRecord(plans, in, sub, &plan, true, nested, bytes)) return false;
    }
    return true;
}

}  // namespace

// ---- Header and source-file section ----

SimpleBuf* SerializeWriteOpen(const char* path, uint32_t checksum) {
    SimpleBuf* buffer = SimpleBufOpenWrite(path, true);
    if (!buffer) {
        consolePrintf("SerializeWriteOpen: failed to open %s\n", path ? path : "");
        return nullptr;
    }
    bool ok = SimpleBufWrite(buffer, kBinFileMagicSize, kBinFileMagic) == kBinFileMagicSize &&
              SimpleBufWriteU32(buffer, checksum) == 4 && WritePascalString(buffer, kBinFileVersion);
    if (!ok) {
        consolePrintf("SerializeWriteOpen: failed writing build to file\n");
        discard(buffer);
        return nullptr;
    }
    return buffer;
}

SimpleBuf* SerializeReadOpen(const char* path, uint32_t checksum, bool trustLayout) {
    SimpleBuf* buffer = SimpleBufOpenRead(path);
    if (!buffer) {
        // A missing bin is the caller's to tell; one that is there but cannot be read (a folder,
        // no permission) would otherwise pass for missing.
        if (path && (fileExists(path) || dirExists(path)))
            ErrorFilenamef(path, "The bin file %s cannot be read\n", path);
        return nullptr;
    }
    char magic[kBinFileMagicSize];
    uint32_t stored = 0;
    char version[kBinSectionNameSize];
    bool complete = false;
    const char* wrong = nullptr;
    if (buffer->size == 0) {
        wrong = "is empty";
    } else if (SimpleBufRead(buffer, sizeof magic, magic) != sizeof magic ||
               std::memcmp(magic, kBinFileMagic, sizeof magic) != 0 || SimpleBufReadU32(buffer, &stored) != 4) {
        wrong = "is not a bin file";
    } else {
        ReadPascalString(buffer, version, sizeof version, &complete);
        if (!complete || std::strcmp(version, kBinFileVersion) != 0) wrong = "is of another bin file version";
    }
    if (wrong) ErrorFilenamef(path, "The bin file %s %s\n", path, wrong);
    // Another layout is no damage: its caller rebuilds the bin or goes on without it.
    if (wrong || (!trustLayout && stored != checksum)) {
        SimpleBufClose(buffer);
        return nullptr;
    }
    return buffer;
}

void SerializePatchHeader(SimpleBuf* buffer, size_t offset, uint32_t value) {
    SimpleBufSeek(buffer, long(offset), SEEK_SET);
    SimpleBufWriteU32(buffer, value);
    SimpleBufSeek(buffer, 0, SEEK_END);
}

bool SerializeReadHeader(SimpleBuf* buffer, char* name, size_t size, uint32_t* sectionSize) {
    bool complete = false;
    ReadPascalString(buffer, name, size, &complete);
    if (!complete) return false;
    if (SimpleBufReadU32(buffer, sectionSize) != 4) {
        consolePrintf("SerializeReadHeader: failed reading size\n");
        return false;
    }
    return true;
}

bool ParserWriteFileList(SimpleBuf* buffer, FileList* list) {
    WritePascalString(buffer, kBinFileListSection);
    size_t sizeAt = buffer->position;
    SimpleBufWriteU32(buffer, 0);
    int count = list ? eaSize(list) : 0;
    SimpleBufWriteU32(buffer, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        WritePascalString(buffer, (*list)[i]->path);
        SimpleBufWriteU32(buffer, uint32_t((*list)[i]->time));
    }
    SerializePatchHeader(buffer, sizeAt, uint32_t(buffer->position - sizeAt - 4));
    return true;
}

bool ParserReadFileList(FileList* list, SimpleBuf* buffer) {
    char name[kBinSectionNameSize];
    uint32_t size = 0;
    if (!list) {
        if (!SerializeReadHeader(buffer, name, sizeof name, &size)) return false;
        // Skipping past the data would make up bytes that are not in the file.
        if (size > SimpleBufRemaining(buffer)) return false;
        SimpleBufSeek(buffer, long(size), SEEK_CUR);
        return true;
    }
    if (!SerializeReadHeader(buffer, name, sizeof name, &size)) return false;
    if (std::strcmp(name, kBinFileListSection) != 0 || int32_t(size) <= 0) return false;
    size_t start = buffer->position;
    uint32_t count = 0;
    if (!readU32(buffer, &count) || int32_t(count) < 0) return false;
    if (!*list) fileListCreate(list);
    char path[kBinPathSize];
    for (uint32_t i = 0; i < count; ++i) {
        // A count beyond the section's bytes ends with the section, not after count entries.
        if (buffer->position - start >= size) return false;
        bool complete = false;
        ReadPascalString(buffer, path, sizeof path, &complete);
        uint32_t time = 0;
        if (!complete || !readU32(buffer, &time)) return false;
        auto* entry = static_cast<BinFileEntry*>(std::calloc(1, sizeof(BinFileEntry)));
        std::memcpy(entry->path, path, sizeof entry->path);
        entry->time = int32_t(time);
        eaPush(list, entry);
    }
    return buffer->position - start == size;
}

void BinFileListForEach(FileList* list, void (*callback)(const char* path, int32_t time)) {
    if (!callback) return;
    for (int i = 0, n = list ? eaSize(list) : 0; i < n; ++i)
        callback((*list)[i]->path, (*list)[i]->time);
}

bool binFileListMatchesDisk(FileList* fromBin, FileList* onDisk) {
    int count = fromBin ? eaSize(fromBin) : 0;
    if (count != (onDisk ? eaSize(onDisk) : 0)) return false;
    for (int i = 0; i < count; ++i) {
        const BinFileEntry* entry = (*fromBin)[i];
        const BinFileEntry* disk = fileListFind(onDisk, entry->path);
        if (!disk) {
            verbosePrintf("%s in bin file no longer exists on disk\n", entry->path);
            return false;
        }
        if (disk->time != entry->time) {
            verbosePrintf("%s in bin file has different date than one on disk\n", entry->path);
            return false;
        }
    }
    return true;
}

// ---- Records ----

bool ParserWriteBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, const void* rec,
                            int* bytes, uint32_t includeMask, uint32_t excludeMask) {
    size_t lengthAt = buffer->position;
    if (SimpleBufWriteU32(buffer, 0) != 4) return false;
    int data = 0;
    bool ok = true;
    for (int i = 0; ok && !parseRowIsEnd(table[i]); ++i) {
        if (!rowWritten(table[i].type, includeMask, excludeMask)) continue;
        if (TokenWriteBinFn op = tokenWalker(table[i].type).writebin)
            ok = op(buffer, table, i, rec, 0, &data, includeMask, excludeMask);
    }
    SerializePatchHeader(buffer, lengthAt, uint32_t(data));
    if (bytes) *bytes += 4 + data;
    return ok;
}

bool ParserReadBinaryTable(SimpleBuf* buffer, const ParseTableRow* table, void* rec, int* bytes) {
    ReadPlans plans;
    return readRecord(plans, buffer, table, nullptr, false, rec, bytes);
}

bool ParserWriteBinaryFile(const DefineContext* context, const char* path,
                           const ParseTableRow* table, const void* rec, FileList* files,
                           uint32_t excludeMask) {
    SimpleBuf* buffer = SerializeWriteOpen(path, ParserTableChecksum(context, table));
    if (!buffer) return false;
    bool ok = true;
    auto step = [&](bool done) {
        if (done) return;
        errorPrintf("ParserWriteBinaryFile: could not write to %s\n", path);
        ok = false;
    };
    step(ParserWriteFileList(buffer, files));
    int bytes = 0;
    step(ParserWriteBinaryTable(buffer, table, rec, &bytes, 0, excludeMask));
    step(SimpleBufClose(buffer));
    return ok;
}

bool ParserReadBinaryFile(const DefineContext* context, SimpleBuf* buffer, const char* path,
                          const ParseTableRow* table, void* rec, FileList* files) {
    // Data sets trust their bin files' layout, so no checksum is needed to open one here.
    (void)context;
    if (!buffer) buffer = SerializeReadOpen(path, 0, true);
    if (!buffer) return false;
    int bytes = 0;
    bool ok = ParserReadFileList(files, buffer) && ParserReadBinaryTable(buffer, table, rec, &bytes);
    if (ok && SimpleBufRemaining(buffer) != 0) {
        errorPrintf("ParserReadBinaryFile: unexpected end of file\n");
        ok = false;
    }
    // The readers' own reports cannot name the file.
    if (!ok) {
        const char* name = path ? path : buffer->fileName ? buffer->fileName : "";
        ErrorFilenamef(name, "The bin file %s is damaged\n", name);
    }
    SimpleBufClose(buffer);
    return ok;
}

void parserBinSetBaseLayoutTable(const ParseTableRow* table) {
    g_baseLayoutTable = table;
}

bool ParserReadBinaryFromMemory(const void* bytes, size_t size, void* rec) {
    if (!g_baseLayoutTable || !bytes) return false;
    SimpleBuf* buffer = SimpleBufSetData(bytes, size);
    if (!buffer) return false;
    int read = 0;
    parserNoFileLookupsBegin();  // the record is no file's
    bool ok = ParserReadBinaryTable(buffer, g_baseLayoutTable, rec, &read);
    parserNoFileLookupsEnd();
    SimpleBufClose(buffer);
    return ok;
}

bool ParserWriteBinaryToMemory(char** string, const void* rec) {
    if (!g_baseLayoutTable || !string) return false;
    SimpleBuf* buffer = SimpleBufOpenWrite(nullptr);
    if (!buffer) return false;
    int written = 0;
    bool ok = ParserWriteBinaryTable(buffer, g_baseLayoutTable, rec, &written, 0, 0);
    if (ok) estrAppendBytes(string, buffer->data, int(buffer->size));
    SimpleBufClose(buffer);
    return ok;
}

// ---- Layout checksum ----

void ParserTableCrc(const ParseTableRow* table) {
    std::vector<const ParseTableRow*> open;
    if (table) feedTable(table, open);
}

uint32_t ParserTableChecksum(const DefineContext* context, const ParseTableRow* table) {
    cryptAdler32Init();
    ParserTableCrc(table);
    if (context) defineContextChecksum(context);
    return cryptAdler32Final();
}
