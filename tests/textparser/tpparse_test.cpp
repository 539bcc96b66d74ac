// Reading field values from text: each type's parse through its walker over a tokenizer that
// stands where the record reader leaves it (after the keyword), the automatic fields' preread,
// and the value readers' conversions and raw-data decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/stuffbuff.h"
#include "file/file.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "system/error.h"
#include "system/mathutil.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"

namespace {

// Gives the Flags row its value names: "flagEight" in the text stands for 8 and can be mixed with
// plain numbers on one line.
constexpr StaticDefine kFlagNames[] = {staticDefineIntRows(), staticDefineInt("flagEight", 8),
                                       staticDefineEnd()};

// Target record for the rows of kFields, which reach its members by offset. The pointer members
// own what a parse stores in them until StructClearFields releases it, so they must start out
// null.
struct Fields {
    uint8_t u8;
    uint8_t flag;
    int16_t i16;
    int i32;
    uint32_t ip;
    uint32_t date;
    int64_t i64;
    float f32;
    float angle;
    uint8_t present;
    uint32_t flags;
    uint32_t words[3];
    float quat[4];
    float matrix[9];
    uint8_t colour[4];
    int stamp;
    int* list;
    char* text;
    char** names;
    char* path;
    char chars[4];
    unsigned char raw[6];
    int32_t blockSize;
    void* block;
};

// Row numbers of kFields, used directly as indexes into it. Both must keep the same order, so a
// row added to one needs the matching place in the other.
enum Row {
    kU8,
    kBool,
    kI16,
    kI32,
    kIp,
    kDate,
    kI64,
    kF32,
    kAngle,
    kPresent,
    kFlags,
    kWords,
    kQuat,
    kMatrix,
    kColour,
    kStamp,
    kList,
    kText,
    kNames,
    kPath,
    kChars,
    kRaw,
    kBlock,
    kOld,
    kSkipped,
};

// The fourth column changes meaning with the type: an element or byte count for the fixed arrays,
// Chars and Raw, but for Block the offset of the member that holds its size. Old and Skipped have
// no member behind them, so their offset 0 is only filler. The empty last row ends the table.
const ParseTableRow kFields[] = {
    {"U8", TOK_U8, offsetof(Fields, u8), 0, nullptr, 0},
    {"Bool", TOK_BOOL, offsetof(Fields, flag), 0, nullptr, 0},
    {"I16", TOK_INT16, offsetof(Fields, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Fields, i32), 0, nullptr, 0},
    {"Ip", TOK_INT, offsetof(Fields, ip), 0, nullptr, FORMAT_IP},
    {"Date", TOK_INT, offsetof(Fields, date), 0, nullptr, FORMAT_DATESS2000},
    {"I64", TOK_INT64, offsetof(Fields, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(Fields, f32), 0, nullptr, 0},
    {"Angle", TOK_DEGREES, offsetof(Fields, angle), 0, nullptr, 0},
    {"Present", TOK_BOOLFLAG, offsetof(Fields, present), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Fields, flags), 0, kFlagNames, 0},
    {"Words", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Fields, words), 3, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(Fields, quat), 4, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(Fields, matrix), 9, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Fields, colour), 4, nullptr, 0},
    {"Stamp", TOK_TIMESTAMP, offsetof(Fields, stamp), 0, nullptr, 0},
    {"List", TOK_INT | EARRAY, offsetof(Fields, list), 0, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Fields, text), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Fields, names), 0, nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(Fields, path), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Fields, chars), 4, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Fields, raw), 6, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Fields, block), offsetof(Fields, blockSize),
     nullptr, 0},
    {"Old", TOK_DEPRECATED, 0, 0, nullptr, 0},
    {"Skipped", TOK_IGNORE, 0, 0, nullptr, 0},
    {},
};

class ParseTest : public ::testing::Test {
protected:
    // The error flag belongs to the parser as a whole, not to a tokenizer or record, so one left
    // up by an earlier test would spoil the first check of the next.
    void SetUp() override {
        errorResetCallSites();
        parserClearErrorFlag();
    }
    // Clearing through the table releases whatever the reads left in the pointer members, so the
    // tests need not free f themselves.
    void TearDown() override {
        if (tok) tokenizerDestroy(tok);
        StructClearFields(kFields, &f);
        parserClearErrorFlag();
    }
    // Reads the values of text into row as the record reader would, with the row's define list
    // in force; answers what the field's parse answered.
    int read(Row row, const std::string& text) {
        // Only the tokenizer is replaced. f is left alone between reads, which lets a test check
        // what a later read keeps and what it overwrites.
        if (tok) tokenizerDestroy(tok);
        // The member copy keeps the characters alive after the call, when the argument may be gone
        // but readMore and rest still use the tokenizer. The old tokenizer goes first because it
        // was made over the previous contents.
        source = text;
        tok = TokenizerCreateString(source.c_str(), -1);
        return readMore(row);
    }
    // Parses from wherever tok stands, so a test can follow a keyword repeated on later lines. An
    // answer of 0 lets the record go on and 1 ends it.
    int readMore(Row row) {
        tokenizerSetStaticDefines(tok, tokenDefineList(kFields, row));
        int result = tokenWalker(kFields[row].type).parse(tok, kFields, row, &f, 0, nullptr);
        // Taking the list off again keeps this row's names from applying to tokens that rest or
        // the test itself reads next.
        tokenizerSetStaticDefines(tok, nullptr);
        return result;
    }
    // Uses up the tokenizer and answers what was left, with a space after each token and a bar for
    // each line end. An answer of "|next " therefore shows that the parse stopped in front of the
    // line end.
    std::string rest() {
        std::string out;
        while (const char* t = tokenizerGet(tok, false))
            out += t == kTokenizerEndOfLine ? "|" : std::string(t) + " ";
        return out;
    }
    Fields f{};
    Tokenizer* tok = nullptr;
    std::string source;
    vtrtest::ErrorCapture errors;
};

TEST_F(ParseTest, OutOfRangeBytesStoreZeroAndFlagTheRecord) {
    // A nonzero start shows that the 0 is stored by the parse and not left over.
    f.u8 = 9;
    // The answer is still 0: a bad value raises the flag but does not end the record.
    EXPECT_EQ(read(kU8, "256"), 0);
    EXPECT_EQ(f.u8, 0);
    // Nothing stands between "in" and the comma because a tokenizer made from a string has no file
    // name to report.
    EXPECT_TRUE(errors.saw("Parser: U8 parameter exceeds 0..255 in , line 1"));
    EXPECT_TRUE(parserErrorFlag());

    parserClearErrorFlag();
    read(kBool, "2");
    EXPECT_EQ(f.flag, 0);
    EXPECT_TRUE(errors.saw("Parser: bool parameter should be 0 or 1 in"));
    EXPECT_TRUE(parserErrorFlag());
    // The flag stays up until it is cleared, so without this the good value below would seem to
    // fail.
    parserClearErrorFlag();
    read(kBool, "1");
    EXPECT_EQ(f.flag, 1);
    EXPECT_FALSE(parserErrorFlag());
}

TEST_F(ParseTest, NumbersMustBeWholeTokens) {
    read(kI32, "12abc");
    EXPECT_EQ(f.i32, 12);  // what the conversion read
    EXPECT_TRUE(errors.saw("Parser: got 12abc, expected integer value in"));
    EXPECT_TRUE(parserErrorFlag());
    parserClearErrorFlag();

    // The cases share f and run in order, so the checks after the loop see the last value stored
    // for each row. "2147483648" is one above the int range: it is reported, and INT32_MAX is
    // stored. "2.5x" is reported too, and its 2.5 replaces the 25 from "2.5e1".
    struct Case {
        Row row;
        const char* text;
        bool error;
    } cases[] = {
        {kI32, "-2147483648", false}, {kI32, "2147483648", true}, {kI16, "70000", false},
        {kI64, "-9000000000", false}, {kF32, "2.5e1", false},     {kF32, "2.5x", true},
        {kIp, "0.0.0.0", false},      {kIp, "300.1.2.3", true},   {kDate, "2001-01-01", false},
        {kDate, "junk", true},
    };
    for (const Case& c : cases) {
        parserClearErrorFlag();
        read(c.row, c.text);
        EXPECT_EQ(parserErrorFlag(), c.error) << c.text;
    }
    EXPECT_EQ(f.i32, INT32_MAX);
    // 70000 is 65536 + 4464, so 4464 is stored, and unlike the 32-bit case this raises no error.
    EXPECT_EQ(f.i16, int16_t(70000 & 0xFFFF));  // kept in its low 16 bits
    EXPECT_EQ(f.i64, -9000000000LL);
    EXPECT_EQ(f.f32, 2.5f);
    EXPECT_EQ(f.ip, 0u);
    EXPECT_TRUE(errors.saw("Parser: got 300.1.2.3, expected IP String in the form of x.x.x.x in"));
    EXPECT_TRUE(errors.saw("Parser:got junk, (parsed=0) date value in"));
    // The text is in degrees and the member in radians.
    read(kAngle, "180");
    EXPECT_FLOAT_EQ(f.angle, float(M_PI));

    // No value on the line: the field keeps its value.
    f.i32 = 5;
    read(kI32, "\nnext");
    EXPECT_EQ(f.i32, 5);
    EXPECT_TRUE(errors.saw("Parser: missing parameter value in , line "));
}

TEST_F(ParseTest, FlagsAndBitSets) {
    // These bits share nothing with the new value, so ORing would give 253 instead of 13.
    f.flags = 0xF0;
    // 1 + 4 + 8 = 13, with the name looked up in the row's define list.
    read(kFlags, "1 4 flagEight\nnext");
    EXPECT_EQ(f.flags, 13u);  // replaced, not ORed into the old value
    EXPECT_EQ(rest(), "|next ");
    // A keyword without values clears the flags, whereas a number field without a value keeps its
    // old one.
    read(kFlags, "\n");
    EXPECT_EQ(f.flags, 0u);

    // The values are bit numbers counted through the whole array. 66 is 2 * 32 + 2, so it sets bit
    // 2 of words[2], which reads as 4.
    EXPECT_EQ(read(kWords, "0 66"), 0);
    EXPECT_EQ(f.words[0], 1u);
    EXPECT_EQ(f.words[1], 0u);
    EXPECT_EQ(f.words[2], 4u);
    // Three words hold bits 0 to 95. The 1 in front of the bad 96 is valid, yet words[0] does not
    // become 2, so nothing is stored before the whole line has been accepted.
    EXPECT_EQ(read(kWords, "1 96"), 1);  // past the array: the record ends, nothing changes
    EXPECT_EQ(f.words[0], 1u);

    f.present = 0;
    read(kPresent, "\nnext");  // the bare keyword
    EXPECT_EQ(f.present, 1);
    EXPECT_EQ(rest(), "|next ");
}

TEST_F(ParseTest, RotationsAndColoursNeedAllThreeValues) {
    // The text gives three bytes, and the parse fills the fourth with 255.
    read(kColour, "1 2 3");
    EXPECT_EQ(std::vector<int>(f.colour, f.colour + 4), (std::vector<int>{1, 2, 3, 255}));
    read(kColour, "7 8");
    EXPECT_EQ(f.colour[0], 1);  // two values: left as it was

    // The matrix values go to createMat3PYR unconverted, unlike the quaternion's below, which are
    // degrees. The nine floats are compared row by row: element 5 is m[1][2].
    read(kMatrix, "0.5 -1 0.25");
    Mat3 m;
    Vec3 pyr = {0.5f, -1.0f, 0.25f};
    createMat3PYR(m, pyr);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(f.matrix[i], m[i / 3][i % 3], 1e-6f) << i;

    read(kQuat, "0 90");
    EXPECT_EQ(f.quat[3], 0.0f);  // fewer than three: nothing stored
    read(kQuat, "0 90 0");
    float norm = 0;
    for (float q : f.quat)
        norm += q * q;
    EXPECT_NEAR(norm, 1.0f, 1e-5f);
    // For 90 degrees the last component is cos(45), about 0.707. Only its size is checked, since a
    // quaternion and its negation are the same rotation.
    EXPECT_NEAR(std::fabs(f.quat[3]), std::sqrt(0.5f), 1e-5f);  // a quarter turn
}

TEST_F(ParseTest, GrowingArraysAppendOneElementAValue) {
    // One tokenizer serves three parses here. The first takes the four values and stops before the
    // line end, and the steps below stand in for the record reader between keywords.
    read(kList, "1 2 3 4\nList 5\nList\nafter");
    EXPECT_EQ(eaSize(&f.list), 4);
    tokenizerGet(tok, false);  // the line end
    tokenizerGet(tok, false);  // the keyword, which the record reader takes
    readMore(kList);
    EXPECT_EQ(eaSize(&f.list), 5);
    EXPECT_EQ(f.list[4], 5);
    tokenizerGet(tok, false);
    tokenizerGet(tok, false);
    readMore(kList);  // the keyword alone appends nothing
    EXPECT_EQ(eaSize(&f.list), 5);
    EXPECT_EQ(rest(), "|after ");

    // Quotes keep "two words" together as one element, and the empty quoted token still counts as
    // one, which makes three.
    read(kNames, "Oruva \"two words\" ''");
    ASSERT_EQ(eaSize(&f.names), 3);
    EXPECT_STREQ(f.names[1], "two words");
}

TEST_F(ParseTest, TextsNamesAndCharacters) {
    read(kText, "Tavokiri");
    EXPECT_STREQ(f.text, "Tavokiri");
    // Besides the upper case, the backslash becomes a slash and the doubled slash becomes a single
    // one.
    read(kPath, "data\\Defs//Powers.def");
    EXPECT_STREQ(f.path, "DATA/DEFS/POWERS.DEF");
    // The four bytes have no room for a terminator, so the check below passes the length
    // explicitly.
    read(kChars, "abcdef");
    EXPECT_EQ(std::string(f.chars, 4), "abcd");
    // A shorter value is padded with zeros, which must also wipe the "bcd" left by the previous
    // read.
    read(kChars, "x");
    EXPECT_EQ(std::string(f.chars, 4), std::string("x\0\0\0", 4));
}

// Encodes bytes into the text form that the raw reader takes, by writing to a file kept in memory.
// The file is closed before the buffer is read, and the string is copied out before the buffer is
// freed.
std::string rawText(const std::string& bytes) {
    StuffBuff buffer;
    growBufInit(0, &buffer);
    FileWrapper* out = fileOpenStuffBuff(&buffer);
    parserEncodeRaw(int(bytes.size()), out, bytes.data());
    x_fclose(out);
    std::string text(buffer.text ? buffer.text : "", size_t(buffer.length));
    growBufFree(&buffer);
    return text;
}

TEST_F(ParseTest, RawAndPointedToBlocks) {
    // The explicit length is needed because the zero bytes would otherwise cut the literal short.
    // Six bytes also make one whole word and a partial one.
    const std::string bytes("\x01\x00\x2C\x00\x00\x00", 6);
    read(kRaw, rawText(bytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.raw), 6), bytes);

    // The first value is the byte count and the second the encoded data. Here "z" stands for a
    // whole word of zeros.
    read(kBlock, "4 Uz");
    ASSERT_EQ(f.blockSize, 4);
    EXPECT_EQ(std::memcmp(f.block, "\0\0\0\0", 4), 0);
    // A failed read must not leave the block from the read before: pointer and size are reset
    // together.
    read(kBlock, "3\nnext");
    EXPECT_TRUE(errors.saw("Parser: pointer parameter has size but no data"));
    EXPECT_EQ(f.block, nullptr);
    EXPECT_EQ(f.blockSize, 0);
    read(kBlock, "100000 Uz");  // more than any token of this length holds: nothing allocated
    EXPECT_EQ(f.block, nullptr);
    EXPECT_TRUE(errors.saw("Parser: raw data underrun in"));
    read(kBlock, "2 Ux");  // decoded strictly: a short word needs three digits
    EXPECT_EQ(f.block, nullptr);
    // A size of 0 needs no data token after it.
    read(kBlock, "0");
    EXPECT_EQ(f.blockSize, 0);
}

TEST_F(ParseTest, FieldsThatTextNeverSets) {
    // A value that differs from both 77 and 88 shows that the text is skipped and not stored.
    f.stamp = 4;
    read(kStamp, "77 88\nnext");
    EXPECT_EQ(f.stamp, 4);
    EXPECT_TRUE(errors.saw("Found unparsable field Stamp in"));
    EXPECT_EQ(rest(), "|next ");

    parserClearErrorFlag();
    read(kOld, "whatever is here\nnext");
    EXPECT_TRUE(errors.saw("deprecated field Old in"));
    EXPECT_FALSE(parserErrorFlag());  // a warning only
    EXPECT_EQ(rest(), "|next ");
    read(kSkipped, "a b c\nnext");
    EXPECT_EQ(rest(), "|next ");
}

struct Auto {
    char* file;
    int32_t stamp;
    int32_t line;
};

const ParseTableRow kAuto[] = {
    {"File", TOK_CURRENTFILE_X | INDIRECT, offsetof(Auto, file), 0, nullptr, 0},
    {"Stamp", TOK_TIMESTAMP, offsetof(Auto, stamp), 0, nullptr, 0},
    {"Line", TOK_LINENUM, offsetof(Auto, line), 0, nullptr, 0},
    {},
};

// Runs each row's preread in table order up to the empty row. No field here takes its value from
// the text; the tokenizer only supplies the file and position.
void preread(Auto* a, Tokenizer* tok) {
    for (int i = 0; !parseRowIsEnd(kAuto[i]); ++i)
        tokenTypeOfRow(kAuto[i]).preread(kAuto, i, a, tok);
}

class PreRead : public vtrtest::GameFolder {};

TEST_F(PreRead, AutomaticFieldsComeFromTheSource) {
    put("Sub/Record.txt", "\n\nName value\n", 1000000000);
    std::string path = "Sub\\Record.txt";
    Tokenizer* tok = tokenizerCreateFile(path.c_str(), false);
    ASSERT_NE(tok, nullptr);
    tokenizerGet(tok, true);  // a nested record's reader stands after its keyword
    Auto a{};
    preread(&a, tok);
    EXPECT_STREQ(a.file, "SUB/RECORD.TXT");  // upper case, forward slashes
    EXPECT_EQ(uint32_t(a.stamp), fileLastChanged("Sub/Record.txt"));
    // Rules out that both sides of the comparison above are 0, as they could be for a file that
    // was not found.
    EXPECT_NE(a.stamp, 0);
    EXPECT_EQ(a.line, 3);
    tokenizerDestroy(tok);

    tok = TokenizerCreateString("Name value", -1);
    // The same record is used again, so each field must be reset and not merely left alone.
    preread(&a, tok);  // a string is no file
    EXPECT_EQ(a.file, nullptr);
    EXPECT_EQ(a.stamp, 0);
    EXPECT_EQ(a.line, 0);
    tokenizerDestroy(tok);
}

TEST(RawData, EveryBlockDecodesToItsBytes) {
    // Edge cases for the encoder: no bytes, zeros in a partial word and in a whole word plus
    // three, a byte that is itself a comma, and the largest word.
    std::vector<std::string> blocks = {"", std::string(1, '\0'), std::string(7, '\0'), "\x2C",
                                       "\xFF\xFF\xFF\xFF"};
    // Lengths 1 to 9 cover each remainder of a division by four, with up to two whole words in
    // front. For length 2 the bytes are 62 and 77 + 62 = 139.
    for (int length = 1; length <= 9; ++length) {
        std::string b;
        for (int i = 0; i < length; ++i)
            b += char((i * 77 + length * 31) & 0xFF);
        blocks.push_back(b);
    }
    for (const std::string& b : blocks) {
        std::string text = rawText(b);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        // The extra byte is a guard: its 0xEE must survive the decoding.
        std::vector<unsigned char> back(b.size() + 1, 0xEE);
        parserClearErrorFlag();
        EXPECT_TRUE(parserDecodeRaw(back.data(), nullptr, text.c_str(), int(b.size()), false))
            << text;
        EXPECT_EQ(std::string(back.begin(), back.begin() + long(b.size())), b) << text;
        EXPECT_EQ(back[b.size()], 0xEE);  // nothing written past the count
    }
}

TEST(RawData, DamagedTokensAreReported) {
    vtrtest::ErrorCapture errors;
    // Five digits make one word of four bytes. "Uxyyyyx" has a sixth, which is an overrun for a
    // count of 4, while "Uxy" has too few. The tolerant mode accepts both.
    struct Case {
        const char* token;
        int count;
        bool tolerant;
        const char* message;  // null: accepted
    } cases[] = {
        {"Xyyyyy", 4, false, "Parser: raw data missing head token in"},
        {"U~yyyy", 4, false, "Parser: raw data has invalid characters in"},
        {"Uyyyy&", 4, false,
         "Parser: raw data has invalid characters in"},  // '&' is too low a fifth digit
        {"U'''''", 4, false, "Parser: raw data token overflow in"},
        {"Uxy", 4, false, "Parser: raw data underrun in"},
        {"Uxy", 4, true, nullptr},
        {"Ux", 2, false, "Parser: raw data overrun or underrun in"},
        {"Uxyyyyx", 4, false, "Parser: raw data overrun in"},
        {"Uxyyyyx", 4, true, nullptr},
    };
    for (const Case& c : cases) {
        // Messages, reported call sites and the flag all outlast a decode, so each case clears
        // them first; two cases expect the same message.
        errors.clear();
        errorResetCallSites();
        parserClearErrorFlag();
        unsigned char out[8] = {};
        bool ok = parserDecodeRaw(out, nullptr, c.token, c.count, c.tolerant);
        // The answer and the error flag must agree: a token is either accepted with the flag down
        // or refused with it up.
        EXPECT_EQ(ok, c.message == nullptr) << c.token;
        EXPECT_EQ(parserErrorFlag(), c.message != nullptr) << c.token;
        if (c.message) {
            EXPECT_TRUE(errors.saw(c.message)) << c.token;
        }
    }
}

}  // namespace
