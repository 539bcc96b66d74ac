// Fuzzes the token types' readers of outside input: a record of every numeric, text, raw and
// pointer type read from bin-file bytes, from a received packet, or from text one field line a
// row, as the structure-level readers drive them.
//
// The first byte picks the source (0 binary, 1 packet, 2 text) and, for packets, bit 2 asks for
// differences against what the record already holds and bit 3 for receive-id slots. Whatever
// was read, a deep copy compares equal, a copy into one allocator takes exactly the measured
// bytes, and clearing the record frees everything (the leak checker sees the rest). Host names
// of the IP row resolve in the program itself (resolverstub.h): fuzzing stays off the network.
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "resolverstub.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Record {
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f32;
    float rounded;
    float angle;
    char inPlace[12];
    char* text;
    char** names;
    char* path;
    char chars[5];
    unsigned char raw[7];
    int32_t blockSize;
    void* block;
    int32_t* ints;
    float* floats;
    int32_t fixed[3];
    uint32_t flags;
    uint32_t bits[2];
    uint8_t flag;
    uint8_t present;
    float quat[4];
    float matrix[9];
    uint8_t colour[4];
    int32_t stamp;
    int32_t line;
};

const ParseTableRow kTable[] = {
    {"U8", TOK_U8 | TOK_MINBITS(3), offsetof(Record, u8), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(Record, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Record, i32), 0, nullptr, FORMAT_IP},
    {"I64", TOK_INT64, offsetof(Record, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(Record, f32), 0, nullptr, 0},
    {"Rounded", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_FIVES), offsetof(Record, rounded), 0, nullptr,
     0},
    {"Angle", TOK_DEGREES, offsetof(Record, angle), 0, nullptr, 0},
    {"InPlace", TOK_FIXEDSTRING, offsetof(Record, inPlace), 12, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Record, text), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(Record, path), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Record, chars), 5, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Record, raw), 7, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Record, block), offsetof(Record, blockSize),
     nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Record, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Record, floats), 0,
     nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Record, fixed), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Record, flags), 0, nullptr, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Record, bits), 2, nullptr, 0},
    {"Flag", TOK_BOOL, offsetof(Record, flag), 0, nullptr, 0},
    {"Present", TOK_BOOLFLAG, offsetof(Record, present), 0, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(Record, quat), 4, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(Record, matrix), 9, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Record, colour), 4, nullptr, 0},
    {"Stamp", TOK_TIMESTAMP, offsetof(Record, stamp), 0, nullptr, 0},
    {"Line", TOK_LINENUM, offsetof(Record, line), 0, nullptr, 0},
    {},
};
constexpr int kRows = int(sizeof kTable / sizeof kTable[0]) - 1;

// One line a row, in row order, after its keyword (as the record reader stands).
void readText(Record* rec, const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Tokenizer* tok = TokenizerCreateString(text.c_str(), int(text.size()));
    if (!tok) return;
    for (int i = 0; i < kRows; ++i)
        if (TokenPreReadFn preread = tokenTypeOfRow(kTable[i]).preread)
            preread(kTable, i, rec, tok);
    for (int row = 0; row < kRows; ++row) {
        if (!tokenizerPeek(tok, true)) break;
        if (tokenWalker(kTable[row].type).parse(tok, kTable, row, rec, 0, nullptr)) continue;
        while (const char* rest = tokenizerPeek(tok, false)) {
            tokenizerGet(tok, false);
            if (rest == kTokenizerEndOfLine) break;
        }
    }
    tokenizerDestroy(tok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    static const bool started = [] {
        packetStartup(0);
        errorSetCallback(&fuzz::quiet);
        return true;
    }();
    (void)started;
    if (size < 1) return 0;
    uint8_t mode = in[0];
    Record rec;
    StructInitFields(sizeof rec, &rec, kTable);
    switch (mode & 3) {
        case 0:
            fuzz::readRowsBinary(kTable, kRows, &rec, in + 1, size - 1);
            break;
        case 1:
            fuzz::readRowsPacket(kTable, kRows, &rec, in + 1, size - 1, mode & 4, mode & 8);
            break;
        default:
            readText(&rec, in + 1, size - 1);
            break;
    }
    parserClearErrorFlag();

    Record copy;
    StructInitFields(sizeof copy, &copy, kTable);
    StructCopy(&copy, kTable, &rec, sizeof rec);
    fuzz::check(StructCompare(kTable, &rec, &copy) == 0);
    {
        fuzz::CountingArena arena;
        StructAllocInit(nullptr, sizeof rec, kTable, &rec, fuzz::CountingArena::allocate, &arena);
        fuzz::check(arena.total == StructGetMemoryUsage(kTable, &rec, sizeof rec));
    }
    StructClearFields(kTable, &copy);
    StructClearFields(kTable, &rec);
    return 0;
}
