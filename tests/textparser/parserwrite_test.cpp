// The text form of fields: which values are written or left out, numbers and define names,
// quoting and escaping of texts, raw bytes, and arrays through the walkers.
#include "textparser/parserwrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/estring.h"
#include "core/staticdefine.h"
#include "core/stuffbuff.h"
#include "file/file.h"
#include "system/mathutil.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "system/error.h"
#include "textparser/alltypes.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"

namespace {

// Everything written while it lives.
class Written {
public:
    // The buffer has to be initialised before the file is opened on it, because the file writes
    // into it by address. For the same reason an object of this class must stay where it is and
    // not be copied.
    Written() {
        growBufInit(0, &buffer_);
        file_ = fileOpenStuffBuff(&buffer_);
    }
    // The file is closed first, while the buffer it writes to still exists.
    ~Written() {
        x_fclose(file_);
        growBufFree(&buffer_);
    }
    FileWrapper* file() { return file_; }
    // Takes the length from the buffer and not from a terminator. It is called while the file is
    // still open, so the tests rely on writes reaching the buffer at once. A buffer without text
    // gives an empty string.
    std::string text() const {
        return buffer_.text ? std::string(buffer_.text, size_t(buffer_.length)) : "";
    }

private:
    StuffBuff buffer_;
    FileWrapper* file_;
};

// The same list serves a flags field and a plain number. In NamedFlags the value 5 splits into 1
// and 4, and only 4 has a name, giving "1, flagFour"; in U8 the whole value 3 is looked up and
// gives Third.
constexpr StaticDefine kFlagNames[] = {staticDefineIntRows(), staticDefineInt("flagFour", 4),
                                       staticDefineInt("Third", 3), staticDefineEnd()};

struct Fields {
    int level;
    int withDefault;
    int fixed[3];
    uint32_t flags;
    uint32_t namedFlags;
    uint8_t u8;
    float ratio;
    float percent;
    float angle;
    uint8_t present;
    uint32_t bitWords[3];
    uint8_t colour[4];
    float matrix[9];
    float quat[4];
    uint32_t ip;
    int size;
};

// Indexes into kFields, so the two have to keep the same order.
enum Row {
    kLevel,
    kWithDefault,
    kFixed,
    kFlags,
    kNamedFlags,
    kU8,
    kRatio,
    kPercent,
    kAngle,
    kPresent,
    kBitWords,
    kColour,
    kMatrix,
    kQuat,
    kIp,
    kSize,
};

// For FIXED_ARRAY rows the fourth column is the element count; for WithDefault it is the default
// value 5.
const ParseTableRow kFields[] = {
    {"Level", TOK_INT, offsetof(Fields, level), 0, nullptr, 0},
    {"WithDefault", TOK_INT, offsetof(Fields, withDefault), 5, nullptr, 0},
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Fields, fixed), 3, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Fields, flags), 0, nullptr, 0},
    {"NamedFlags", TOK_FLAGS, offsetof(Fields, namedFlags), 0, kFlagNames, 0},
    {"U8", TOK_U8, offsetof(Fields, u8), 0, kFlagNames, 0},
    {"Ratio", TOK_F32, offsetof(Fields, ratio), 0, nullptr, 0},
    {"Percent", TOK_F32, offsetof(Fields, percent), 0, nullptr, FORMAT_PERCENT},
    {"Angle", TOK_DEGREES, offsetof(Fields, angle), 0, nullptr, 0},
    {"Present", TOK_BOOLFLAG, offsetof(Fields, present), 0, nullptr, 0},
    {"Bits", TOK_FLAGARRAY_X | FIXED_ARRAY, offsetof(Fields, bitWords), 3, nullptr, 0},
    {"Colour", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Fields, colour), 4, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(Fields, matrix), 9, nullptr, 0},
    {"Quat", TOK_QUATPYR_X | FIXED_ARRAY, offsetof(Fields, quat), 4, nullptr, 0},
    {"Ip", TOK_INT, offsetof(Fields, ip), 0, nullptr, FORMAT_IP},
    {"Size", TOK_INT, offsetof(Fields, size), 0, nullptr, FORMAT_KBYTES},
    {},
};

// Calls the walker for the row's storage directly, without the record writer, so a test sees the
// text of one field alone. A field line starts one tab deeper than indent: indent 0 gives one tab.
// A field that is left out gives an empty string.
std::string writeRow(const ParseTableRow* table, int row, const void* rec, int indent = 0) {
    Written w;
    tokenWalker(table[row].type).writetext(w.file(), table, row, rec, 0, 1, indent, 0, 0);
    return w.text();
}

// A value equal to its default is left out, so WithDefault, whose default is 5, has to be written
// even when it is 0: without the line it would read back as 5.
TEST(TextForm, NumbersAndWhatIsLeftOut) {
    Fields f{};
    f.fixed[1] = 1;
    f.flags = 5;
    f.namedFlags = 5;
    f.u8 = 3;
    f.ratio = 1.0f / 3;
    f.percent = 0.5f;
    f.angle = float(M_PI / 2);
    f.present = 1;
    // Set bits are written by their number across the whole array. Bit 0 of word 0 is 0, and the
    // value 4 in word 2 is bit 2 there, so 2 * 32 + 2 = 66.
    f.bitWords[0] = 1, f.bitWords[2] = 4;
    f.quat[3] = 1;
    // The address is written from the lowest byte up: 7F is 127, then 0, 0 and 1.
    f.ip = 0x0100007F;
    // FORMAT_KBYTES takes the number as kilobytes, so 2048 comes out as 2.00 MB. The text is
    // padded, hence the extra blanks in the expected line.
    f.size = 2048;
    Vec3 pyr = {0.5f, -1.0f, 0.25f};
    // The nine floats are filled as three rows of three from known angles. The writer has to work
    // the angles back out of the matrix, so the expected line repeats pyr.
    createMat3PYR(reinterpret_cast<Vec3*>(f.matrix), pyr);
    struct Case {
        Row row;
        const char* text;
    } cases[] = {
        {kLevel, ""},  // zero with a zero default
        {kWithDefault, "\tWithDefault 0\r\n"},
        {kFixed, "\tFixed 0, 1, 0\r\n"},  // every element, zero or not
        {kFlags, "\tFlags 1, 4\r\n"},
        {kNamedFlags, "\tNamedFlags 1, flagFour\r\n"},
        {kU8, "\tU8 Third\r\n"},
        {kRatio, "\tRatio 0.3333\r\n"},
        {kPercent, "\tPercent 50%\r\n"},
        {kAngle, "\tAngle 90\r\n"},
        {kPresent, "\tPresent\r\n"},
        {kBitWords, "\tBits 0, 66\r\n"},
        {kColour, ""},  // never set
        {kMatrix, "\tMatrix 0.5, -1, 0.25\r\n"},  // pitch, yaw, roll in radians
        {kIp, "\tIp 127.0.0.1\r\n"},
        {kSize, "\tSize   2.00 MB\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeRow(kFields, c.row, &f), c.text) << kFields[c.row].name;

    // The identity rotation's angles in degrees (zeros may carry a sign).
    std::string quat = writeRow(kFields, kQuat, &f);
    // Removes only the minus sign and leaves the zero, so "-0" becomes "0". It is enough here
    // because all three angles are expected to be zero.
    for (size_t at; (at = quat.find("-0")) != std::string::npos;) quat.erase(at, 1);
    EXPECT_EQ(quat, "\tQuat 0, 0, 0\r\n");

    // The field has four bytes but only the first three are written. With all four at zero, as
    // above, the line is left out. Indent 1 gives two tabs.
    f.colour[0] = 1, f.colour[1] = 2, f.colour[2] = 3, f.colour[3] = 255;
    EXPECT_EQ(writeRow(kFields, kColour, &f, 1), "\t\tColour 1, 2, 3\r\n");
    // For a BOOLFLAG the keyword alone means set, so a zero can only be expressed by writing
    // nothing.
    f.present = 0, f.flags = 0;
    EXPECT_EQ(writeRow(kFields, kPresent, &f), "");
    EXPECT_EQ(writeRow(kFields, kFlags, &f), "");
}

// The texts cover the storage forms: in place, by pointer, an array of pointers, and characters
// without a required terminator. raw has a fixed length, while the length of block is in
// blockSize.
struct Texts {
    char inPlace[8];
    char* text;
    char* withDefault;
    char* path;
    char** names;
    char chars[4];
    unsigned char raw[5];
    int32_t blockSize;
    void* block;
};

// Indexes into kTexts, in the same order as its rows.
enum TextRow { kInPlace, kText, kTextDefault, kPath, kNames, kChars, kRaw, kBlock };

// The fourth column is the capacity for InPlace, Chars and Raw, the default text for WithDefault,
// and for Block the offset of the member that holds its length.
const ParseTableRow kTexts[] = {
    {"InPlace", TOK_FIXEDSTRING, offsetof(Texts, inPlace), 8, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Texts, text), 0, nullptr, 0},
    {"WithDefault", TOK_FIXEDSTRING | INDIRECT, offsetof(Texts, withDefault), intptr_t("d"),
     nullptr, 0},
    {"Path", TOK_FIXEDFILENAME | INDIRECT, offsetof(Texts, path), 0, nullptr, FORMAT_NOPATH},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Texts, names), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Texts, chars), 4, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Texts, raw), 5, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Texts, block), offsetof(Texts, blockSize), nullptr,
     0},
    {},
};

// Blanks, commas, an empty text or a leading '#', '/' or '<' call for quotes. A double quote or a
// line break cannot go inside quotes, so those texts use <& &>. There '&', '>' and the backslash
// are escaped, which keeps the closing &> from appearing within the text. A null pointer is
// written like an empty text.
TEST(TextForm, TextsAreQuotedOrEscapedWhenTheyMustBe) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"Veraviri", "Veraviri"},
        {"two words", "\"two words\""},
        {"#tag", "\"#tag\""},
        {"/path", "\"/path\""},
        {"<less", "\"<less\""},
        {"a,b", "\"a,b\""},
        {"tab\there", "\"tab\there\""},
        {"", "\"\""},
        {nullptr, "\"\""},
        {"say \"hi\"", "<&say \"hi\"&>"},
        {"two\nlines & >\\", "<&two\\nlines \\& \\>\\\\&>"},
    };
    for (const Case& c : cases) {
        Written w;
        parserWriteString(w.file(), c.text);
        EXPECT_EQ(w.text(), c.written) << (c.text ? c.text : "null");
    }
}

TEST(TextForm, StringFieldsAndRawBytes) {
    Texts t{};
    EXPECT_EQ(writeRow(kTexts, kInPlace, &t), "\tInPlace \"\"\r\n");  // in place: always written
    EXPECT_EQ(writeRow(kTexts, kText, &t), "");
    EXPECT_EQ(writeRow(kTexts, kTextDefault, &t), "\tWithDefault \"\"\r\n");  // it has a default
    // The two texts copied over this one later are shorter, so they fit in the same allocation.
    t.path = strdup("DATA/DEFS/POWERS.DEF");
    EXPECT_EQ(writeRow(kTexts, kPath, &t), "\tPath POWERS.DEF\r\n");
    std::strcpy(t.path, "DATA\\DEFS.DEF");  // no '/': what follows the last '\'
    EXPECT_EQ(writeRow(kTexts, kPath, &t), "\tPath DEFS.DEF\r\n");
    std::strcpy(t.path, "NOSLASH");
    // With no separator at all the whole text is the file name.
    EXPECT_EQ(writeRow(kTexts, kPath, &t, 2), "\t\t\tPath NOSLASH\r\n");
    // Index -1 appends, so the array ends up as "a", "b c". Each element is quoted by itself, and
    // the separating comma stays outside the quotes.
    for (const char* n : {"a", "b c"})
        tokenStoreSetString(kNames, kTexts, &t, -1, n, nullptr, nullptr);
    EXPECT_EQ(writeRow(kTexts, kNames, &t), "\tNames a, \"b c\"\r\n");

    EXPECT_EQ(writeRow(kTexts, kChars, &t), "");
    // All four characters are used and there is no terminator, so the writer has to stop at the
    // count given in the table.
    std::memcpy(t.chars, "abcd", 4);  // not terminated
    EXPECT_EQ(writeRow(kTexts, kChars, &t), "\tChars abcd\r\n");

    EXPECT_EQ(writeRow(kTexts, kRaw, &t), "");
    // Five bytes make one whole word of four and one byte over. The word takes five digits, lowest
    // first, and the remaining byte takes two, "xy".
    const unsigned char raw[] = {77, 0, 0, 0, 1};
    std::memcpy(t.raw, raw, sizeof raw);
    EXPECT_EQ(writeRow(kTexts, kRaw, &t), "\tRaw U$yyyyxy\r\n");  // 77 is the digit written as '$'

    EXPECT_EQ(writeRow(kTexts, kBlock, &t), "");
    // Block is written as its byte count followed by the data, so a reader knows the length before
    // it decodes. Four zero bytes form one zero word, which has the short form z.
    t.block = std::calloc(1, 4);
    t.blockSize = 4;
    EXPECT_EQ(writeRow(kTexts, kBlock, &t), "\tBlock 4 Uz\r\n");
    std::free(t.block);
    std::free(t.path);
    eaDestroyEx(&t.names, nullptr);
}

// The digits run from the lowest up: 1 is x followed by four y, which stand for zeros. Whole words
// take five digits, except that a zero word is the single letter z. Empty data still writes the
// leading U.
TEST(TextForm, RawDataDigits) {
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {std::string("\1\0\0\0", 4), "Uxyyyy"},
        {std::string("\0\0\0\0\1\1", 6), "Uzwvy"},  // a zero word, then 257 in three digits
        {std::string("\xff\xff\xff\xff", 4), "UymCb'"},
        {"", "U"},
    };
    for (const Case& c : cases) {
        Written w;
        // The length is passed explicitly, and the cases build their strings with a length too,
        // because the bytes contain zeros that would otherwise end them early.
        parserEncodeRaw(int(c.bytes.size()), w.file(), c.bytes.data());
        EXPECT_EQ(w.text(), c.text);
    }
}

// ---- Records ----

struct Pair {
    int a;
    int b;
    int secret;
    char* name;
};
// One row for each mask case: A has no option bits, B has PERSIST and Secret has SERVER_ONLY.
// AlsoA shares the storage of A.
const ParseTableRow kPlain[] = {
    {"A", TOK_INT, offsetof(Pair, a), 0, nullptr, 0},
    {"B", TOK_INT | PERSIST, offsetof(Pair, b), 0, nullptr, 0},
    {"Secret", TOK_INT | SERVER_ONLY, offsetof(Pair, secret), 0, nullptr, 0},
    {"AlsoA", TOK_INT | REDUNDANTNAME, offsetof(Pair, a), 0, nullptr, 0},
    {},
};
// Name goes on the keyword line and the START and END rows supply the braces around the remaining
// fields.
const ParseTableRow kBraced[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Pair, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"A", TOK_INT, offsetof(Pair, a), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
// Has no START row, and its END is the line break, so the record closes at the end of its keyword
// line.
const ParseTableRow kOneLine[] = {
    {"A", TOK_INT | STRUCTPARAM, offsetof(Pair, a), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Pair, name), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};
// Holds one nested record in place and one by pointer, to show both layouts in one text.
struct Holder {
    Pair braced;
    Pair* line;
};
const ParseTableRow kHolder[] = {
    {"Child", TOK_EMBEDDEDSTRUCT, offsetof(Holder, braced), sizeof(Pair), kBraced, 0},
    {"Line", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Holder, line), sizeof(Pair), kOneLine, 0},
    {},
};

// Both masks default to 0, which means that no row is chosen or excluded by its option bits.
std::string textOf(const ParseTableRow* table, const void* rec, uint32_t include = 0,
                   uint32_t exclude = 0) {
    Written w;
    EXPECT_EQ(ParserWriteText(w.file(), table, rec, -1, include, exclude), 1);
    return w.text();
}

TEST(RecordText, LayoutOfLinesAndBraces) {
    Pair p{3, 4, 0, nullptr};
    // No braces: one line a field, then an empty line; an alias is never written.
    EXPECT_EQ(textOf(kPlain, &p), "A 3\r\nB 4\r\n\r\n");
    // Its own START row at the top: the text begins with an empty line.
    p.name = strdup("Kovari");
    // A STRUCTPARAM is written with a blank before it, to follow the keyword of the record. At the
    // top there is no keyword, so the line begins with that blank.
    EXPECT_EQ(textOf(kBraced, &p), " Kovari\r\n{\r\nA 3\r\n}\r\n\r\n");
    p.name[0] = '\0';
    std::free(p.name);

    // A nested record: keyword line, braces at its depth, fields one tab deeper, then the
    // nested record's empty line and one more; a one-line record is its keyword line.
    Holder h{};
    h.braced.a = 5;
    // From here the record owns this allocation and its name; StructClearFields below releases
    // both and resets the pointer.
    h.line = static_cast<Pair*>(std::calloc(1, sizeof(Pair)));
    h.line->a = 6;
    h.line->name = strdup("two words");
    // The null name of the nested record is written as "" on the keyword line, although a null
    // text in an ordinary field is left out.
    EXPECT_EQ(textOf(kHolder, &h),
              "Child \"\"\r\n{\r\n\tA 5\r\n}\r\n\r\n\r\nLine 6 \"two words\"\r\n\r\n");
    StructClearFields(kHolder, &h);
    EXPECT_EQ(h.line, nullptr);
}

// An include mask limits the output to rows that carry one of its bits, so PERSIST leaves B alone.
// In the last case Secret matches both masks and is still missing: exclusion wins.
TEST(RecordText, MasksChooseTheRows) {
    Pair p{1, 2, 3, nullptr};
    EXPECT_EQ(textOf(kPlain, &p), "A 1\r\nB 2\r\nSecret 3\r\n\r\n");
    EXPECT_EQ(textOf(kPlain, &p, 0, SERVER_ONLY), "A 1\r\nB 2\r\n\r\n");
    EXPECT_EQ(textOf(kPlain, &p, PERSIST), "B 2\r\n\r\n");
    EXPECT_EQ(textOf(kPlain, &p, PERSIST | SERVER_ONLY, SERVER_ONLY), "B 2\r\n\r\n");
}

// Reads text into a fresh record of the all-types table, with no report expected.
void readAll(const char* text, alltypes::AllTypes* rec) {
    // Created before the read so that every report made during it is caught; each one is then
    // turned into a failure with its own text.
    vtrtest::ErrorCapture errors;
    StructInitFields(sizeof *rec, rec, alltypes::kTable);
    // The flag keeps its state between reads, so one left set by an earlier read would otherwise
    // fail the check below.
    parserClearErrorFlag();
    EXPECT_TRUE(ParserReadText(text, alltypes::kTable, rec));
    EXPECT_FALSE(parserErrorFlag());
    for (const std::string& e : errors.texts())
        ADD_FAILURE() << e;
}

// Copies by the string's recorded length before destroying it. A null text gives an empty result.
std::string allText(const alltypes::AllTypes* rec) {
    char* text = nullptr;
    ParserWriteTextString(&text, alltypes::kTable, rec);
    std::string s = text ? std::string(text, size_t(estrLength(&text))) : "";
    estrDestroy(&text);
    return s;
}

// Reads a text, writes the record, reads that text back and compares the records, then writes
// again. Comparing the records finds lost values, while comparing the two texts finds a form that
// changes from one writing to the next.
TEST(RecordText, EveryTypeReadsBackFromItsText) {
    using namespace alltypes;
    AllTypes first{}, second{};
    readAll(kAllTypesText, &first);
    // Spot checks that the fixture sets what it claims.
    EXPECT_EQ(first.ranked, 7);
    EXPECT_EQ(first.rounded, 2.25f);
    EXPECT_STREQ(first.escaped, "say \"hi\"\nthen go");
    EXPECT_STREQ(first.path, "DEFS/POWERS/BLAST.TXT");
    ASSERT_EQ(first.blockSize, 9);
    EXPECT_EQ(static_cast<unsigned char*>(first.block)[8], 7);
    EXPECT_EQ(first.raw[8], 0x2C);
    EXPECT_EQ(first.present, 1);
    EXPECT_STREQ(first.embedded.name, "Zoravel");
    ASSERT_NE(first.embedded.inner, nullptr);
    EXPECT_STREQ(first.embedded.inner->label, "Velisar");
    ASSERT_NE(first.optional, nullptr);
    EXPECT_EQ(eaSize(&first.optional->tags), 2);
    EXPECT_EQ(first.absent, nullptr);
    ASSERT_EQ(eaSize(&first.parts), 3);  // one record a keyword, in file order
    EXPECT_STREQ(first.parts[1]->inner->label, "Mirel Dovanti");
    EXPECT_STREQ(first.parts[2]->name, "Tavoru");
    ASSERT_EQ(eaSize(&first.lines), 2);
    EXPECT_EQ(first.lines[1]->count, 5);

    std::string written = allText(&first);
    readAll(written.c_str(), &second);
    EXPECT_EQ(StructCompare(kTable, &first, &second), 0) << written;
    EXPECT_EQ(allText(&second), written);  // the writer is stable
    // An optional record that was not in the text has to stay null through the round trip and must
    // not come back as an empty one.
    EXPECT_EQ(second.absent, nullptr);
    StructClearFields(kTable, &first);
    StructClearFields(kTable, &second);
}

TEST(RecordText, TextsReadBackUnchanged) {
    // Blanks and a leading '#' are quoted, quotes and line breaks escaped; texts longer than
    // the tokenizer's window read back whole.
    std::string words;
    while (words.size() < 30000) words += "many words, ";
    // Each of the long texts takes a different form: words has blanks and commas and is quoted,
    // lines has quotes and line breaks and is escaped, and the run of 40000 letters needs neither.
    std::string lines;
    while (lines.size() < 30000) lines += "a \"line\"\r\n";
    for (const std::string& text : {std::string("two words"), std::string("#sign"),
                                    std::string("say \"so\""), std::string("<<not a string"),
                                    words, lines, std::string(40000, 'w')}) {
        SCOPED_TRACE(text.substr(0, 20));
        alltypes::AllTypes rec{}, back{};
        StructInitFields(sizeof rec, &rec, alltypes::kTable);
        // The record owns this copy, and StructClearFields frees it at the end of the loop body.
        rec.text = strdup(text.c_str());
        readAll(allText(&rec).c_str(), &back);
        EXPECT_EQ(back.text ? std::string(back.text) : "", text);
        StructClearFields(alltypes::kTable, &rec);
        StructClearFields(alltypes::kTable, &back);
    }
}

TEST(RecordText, FilesAreReplacedWholeOrNotAtAll) {
    vtrtest::TempDir dir;
    std::string path = "/" + dir.file("rec.txt");  // two slashes: a disk path
    // Only A differs from its default, so the file is expected to hold that one line and the empty
    // line that ends the record.
    Pair p{3, 0, 0, nullptr};
    EXPECT_EQ(ParserWriteTextFile(path.c_str(), kPlain, &p), 1);
    EXPECT_EQ(vtrtest::readFile(dir.file("rec.txt")), "A 3\r\n\r\n");

    // A file that cannot be written is reported as a failure.
    vtrtest::ErrorCapture errors;
    // The folders in this path do not exist and the write does not create them; the call returns 0
    // instead of 1.
    std::string missing = "/" + dir.file("no/such/folder/rec.txt");
    EXPECT_EQ(ParserWriteTextFile(missing.c_str(), kPlain, &p), 0);
}

}  // namespace
