// Bin files: the exact header and source-file section, the refusals of damaged files, the
// layout checksum, records of every field type, nested ones too, written and read back, and the
// table reader's own reads of plain fields agreeing with the types' readers.
#include "textparser/parserbin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "alltypes.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenstore.h"
#include "textparser/tphandlers.h"

namespace {

using vtrtest::ErrorCapture;

// ---- Helpers ----

// "51 75 ..." for bytes, and back.
std::string hexOf(const std::string& bytes) {
    std::string out;
    char piece[4];
    // The loop variable is unsigned so that a byte such as 0xFF prints as FF; a negative char
    // would widen to FFFFFFFF and be cut to three digits by the small buffer.
    for (unsigned char c : bytes) {
        std::snprintf(piece, sizeof piece, "%02X", c);
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}
std::string fromHex(const std::string& spaced) {
    std::string out;
    // Each byte takes two digits and one separator, hence the step of 3. The test on i + 1 lets
    // the last pair end the string without a trailing space: in "51 75" the pairs start at 0 and
    // 3.
    for (size_t i = 0; i + 1 < spaced.size(); i += 3)
        out += char(std::stoul(spaced.substr(i, 2), nullptr, 16));
    return out;
}

// The length comes from the buffer's size, so zero bytes inside the image are kept.
std::string bytesOf(const SimpleBuf* b) {
    return std::string(reinterpret_cast<const char*>(b->data), b->size);
}

// Builds a complete file in memory: header, source-file section, record, in the order readImage
// takes them. The checksum in the header is that of the whole table, even when exclude leaves rows
// out of the record.
std::string writeImage(const ParseTableRow* table, const void* rec, FileList* files = nullptr,
                       uint32_t exclude = 0) {
    SimpleBuf* out = SerializeWriteOpen(nullptr, ParserTableChecksum(nullptr, table));
    EXPECT_TRUE(ParserWriteFileList(out, files));
    int bytes = 0;
    EXPECT_TRUE(ParserWriteBinaryTable(out, table, rec, &bytes, 0, exclude));
    std::string image = bytesOf(out);
    out->writing = false;
    SimpleBufClose(out);
    return image;
}

// Reads an image as a bin file (after the header) into rec.
bool readImage(const std::string& image, const ParseTableRow* table, void* rec,
               FileList* files = nullptr) {
    // Steps over the header by hand: 12 bytes for the magic and the checksum, then the version
    // text. Nothing here compares them, so an image can be read with a table other than the one it
    // was written with.
    SimpleBuf* in = SimpleBufSetData(image.data(), image.size());
    char head[20];
    SimpleBufRead(in, 12, head);
    ReadPascalString(in, head, sizeof head);
    return ParserReadBinaryFile(nullptr, in, nullptr, table, rec, files);
}

// A table of nothing but its end row. It has no field to read or write, which is why the tests can
// pass a null record with it.
const ParseTableRow kEmpty[] = {{}};

// By offset: magic at 0, checksum at 8, version text at 12, section name at 20, section size at
// 28, file count at 32, record length at 36. The tests below patch single bytes by these offsets.
// The section size is 4 because it counts what follows it, here just the file count.
constexpr const char* kEmptyBinHex =
    "51 75 69 6C 6C 61 6E 53 00 00 00 01 06 00 50 61 72 73 65 36 06 00 46 69 6C 65 73 31"
    " 04 00 00 00 00 00 00 00 00 00 00 00";

TEST(ParserBin, AnEmptyTableWithNoFilesGivesTheFortyByteFile) {
    vtrtest::TempDir dir;
    std::string path = "/" + dir.file("empty.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), kEmpty, nullptr, nullptr, 0));
    std::string file = vtrtest::readFile(dir.file("empty.bin"));
    EXPECT_EQ(hexOf(file), kEmptyBinHex);
    // And it reads back, trusting the layout or checking it.
    EXPECT_TRUE(ParserReadBinaryFile(nullptr, nullptr, path.c_str(), kEmpty, nullptr, nullptr));
    SimpleBuf* checked = SerializeReadOpen(path.c_str(), ParserTableChecksum(nullptr, kEmpty), false);
    ASSERT_NE(checked, nullptr);
    // The header ends at 20: 8 bytes of magic, 4 of checksum, and a version text of 2 length bytes
    // and 6 characters.
    EXPECT_EQ(checked->position, 20u);
    SimpleBufClose(checked);
}

TEST(ParserBin, DamagedHeadersAreRefused) {
    vtrtest::TempDir dir;
    std::string good = fromHex(kEmptyBinHex);
    struct Case {
        const char* what;
        std::string bytes;
        bool trust;
        bool opens;
    };
    std::string otherMagic = good, otherVersion = good, longerVersion = good;
    // Index 7 is the last byte of the magic and index 19 the last of the version text, so a
    // comparison that stops one byte early would let these through.
    otherMagic[7] = 's';
    otherVersion[19] = '7';
    // The longer text takes 2 + 7 bytes and three of padding, 12 in place of 8, so the sections
    // after it stay aligned and intact. The length 9 is given because the literal holds a zero
    // byte, where a plain C string would end.
    longerVersion.replace(12, 8, std::string("\x07\x00Parse6x", 9) + std::string(3, '\0'));
    // Trusting the layout waives the checksum comparison alone: the same altered checksum is
    // refused when checked and accepted when trusted, while a wrong magic or version text is
    // refused even with trust.
    const Case cases[] = {
        {"as written", good, false, true},
        {"another magic, trusting the layout", otherMagic, true, false},
        {"another version text", otherVersion, true, false},
        {"a longer version text", longerVersion, true, false},
        {"another checksum, checked", good.substr(0, 8) + "\x01\x02\x03\x04" + good.substr(12),
         false, false},
        {"another checksum, trusted", good.substr(0, 8) + "\x01\x02\x03\x04" + good.substr(12),
         true, true},
        {"cut inside the magic", good.substr(0, 5), true, false},
    };
    for (const Case& c : cases) {
        dir.write("x.bin", c.bytes);
        std::string path = "/" + dir.file("x.bin");
        SimpleBuf* in =
            SerializeReadOpen(path.c_str(), ParserTableChecksum(nullptr, kEmpty), c.trust);
        EXPECT_EQ(in != nullptr, c.opens) << c.what;
        SimpleBufClose(in);
    }
}

TEST(ParserBin, TheFileMustEndWithTheRecordAndTheSectionSizeMustBeExact) {
    std::string good = fromHex(kEmptyBinHex);
    ErrorCapture errors;
    EXPECT_TRUE(readImage(good, kEmpty, nullptr));

    // One byte left over after the record is enough to fail the read, and it is reported with the
    // same text as a file that ends early.
    EXPECT_FALSE(readImage(good + std::string(1, '\0'), kEmpty, nullptr));
    EXPECT_TRUE(errors.saw("ParserReadBinaryFile: unexpected end of file\n"));

    // The source-file section's size word, one too large and one too small, read into a list.
    for (uint8_t size : {uint8_t(5), uint8_t(3)}) {
        std::string bad = good;
        // Offset 28 is the low byte of the section's size word. The right value is 4, for the file
        // count alone, so 5 and 3 each miss by one.
        bad[28] = char(size);
        FileList files = nullptr;
        EXPECT_FALSE(readImage(bad, kEmpty, nullptr, &files)) << int(size);
        fileListDestroy(&files);
    }
    // A record whose data length disagrees with what its rows took.
    std::string longer = good;
    // Offset 36 is the low byte of the record's length word. It now claims 4 bytes, while a table
    // without rows takes none; the four bytes added below make that claim fit the file, so the
    // length comparison itself has to fail.
    longer[36] = 4;
    errors.clear();
    EXPECT_FALSE(readImage(longer + std::string(4, '\0'), kEmpty, nullptr));
    EXPECT_TRUE(errors.saw("ParserReadBinaryTable: datasum length not correct\n"));
    errors.clear();
    // 38 bytes leave two of the four bytes of the record's length word.
    EXPECT_FALSE(readImage(good.substr(0, 38), kEmpty, nullptr));
    EXPECT_TRUE(errors.saw("ParserReadBinaryTable: unexpected end of file\n"));
}

TEST(ParserBin, SourceFilesRoundTripAndBadSectionsFail) {
    FileList files = nullptr;
    fileListCreate(&files);
    for (const char* p : {"defs/a.def", "defs/sub/bb.def", "defs/ccc.def"}) {
        auto* e = static_cast<BinFileEntry*>(std::calloc(1, sizeof(BinFileEntry)));
        std::strcpy(e->path, p);
        // The time is made from the path's length, so each entry has its own: 10000, 15000 and
        // 12000. An entry paired with another's time would be noticed.
        e->time = int32_t(std::strlen(p)) * 1000;
        eaPush(&files, e);
    }
    std::string image = writeImage(kEmpty, nullptr, &files);
    // Each entry is its padded path (2 + 10 -> 12, 2 + 15 -> 20, 2 + 12 -> 16) and a time word.
    EXPECT_EQ(image.size(), 40u + 12 + 4 + 20 + 4 + 16 + 4);
    FileList read = nullptr;
    ASSERT_TRUE(readImage(image, kEmpty, nullptr, &read));
    ASSERT_EQ(eaSize(&read), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(read[i]->path, files[i]->path);
        EXPECT_EQ(read[i]->time, files[i]->time);
    }
    fileListDestroy(&read);
    // Skipped when no list is asked for.
    EXPECT_TRUE(readImage(image, kEmpty, nullptr));

    ErrorCapture errors;
    struct Case {
        const char* what;
        std::string section;  // from the section name on, before the record
    };
    // Copies the value as it lies in memory, so these sections match the file's low-byte-first
    // words on a little-endian machine.
    auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The two length bytes are built with an explicit size, since the second is zero and would end
    // a plain literal.
    std::string name = std::string("\x06\x00", 2) + "Files1";
    // Each section is wrong in one respect. With "a count beyond the entries" the size 4 covers
    // the count and nothing more. With "a time cut short" the size 12 is right for count, path and
    // time (4 + 4 + 4), but the data stops after the path.
    const Case bad[] = {
        {"another section name", std::string("\x06\x00", 2) + "Files2" + word(4) + word(0)},
        {"a size of zero", name + word(0)},
        {"a negative count", name + word(4) + word(0xFFFFFFFFu)},
        {"a count beyond the entries", name + word(4) + word(1)},
        {"a time cut short", name + word(12) + word(1) + std::string("\x02\x00" "ab", 4)},
        {"no size word", name},
    };
    std::string console;
    for (const Case& c : bad) {
        // ParserReadFileList starts at the section name, so these buffers carry no file header.
        SimpleBuf* in = SimpleBufSetData(c.section.data(), c.section.size());
        FileList list = nullptr;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(ParserReadFileList(&list, in)) << c.what;
        console += testing::internal::GetCapturedStdout();
        fileListDestroy(&list);
        SimpleBufClose(in);
    }
    // The output of all the cases is joined in order before it is compared, so this fixes the two
    // messages and also that no other refusal prints anything.
    EXPECT_EQ(console,
              "SerializeReadData: failed reading data\nSerializeReadHeader: failed reading size\n");
    fileListDestroy(&files);
}

TEST(ParserBin, AFileListMatchesTheDiskOnlyWithTheSameFilesAndTimes) {
    // Each entry is allocated on its own and handed to the list; fileListDestroy is the one call
    // made to release both.
    auto make = [](std::vector<std::pair<const char*, int32_t>> entries) {
        FileList list = nullptr;
        fileListCreate(&list);
        for (auto& [path, time] : entries) {
            auto* e = static_cast<BinFileEntry*>(std::calloc(1, sizeof(BinFileEntry)));
            std::strcpy(e->path, path);
            e->time = time;
            eaPush(&list, e);
        }
        return list;
    };
    FileList disk = make({{"object_library/a.txt", 5}, {"object_library/b.txt", 6}});
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> bin;
        bool matches;
    };
    // A match needs the same paths, the same times and the same number of files, with a backslash
    // counting as a slash. The last case shows that it is no subset test: its one entry agrees
    // with the disk, yet the second file on disk spoils the match.
    const Case cases[] = {
        {"the same", {{"object_library/a.txt", 5}, {"object_library/b.txt", 6}}, true},
        {"backslashes", {{"object_library\\a.txt", 5}, {"object_library/b.txt", 6}}, true},
        {"another time", {{"object_library/a.txt", 5}, {"object_library/b.txt", 7}}, false},
        {"a file gone", {{"object_library/a.txt", 5}, {"object_library/c.txt", 6}}, false},
        {"one file fewer", {{"object_library/a.txt", 5}}, false},
    };
    for (const Case& c : cases) {
        FileList bin = make(c.bin);
        EXPECT_EQ(binFileListMatchesDisk(&bin, &disk), c.matches) << c.what;
        fileListDestroy(&bin);
    }
    fileListDestroy(&disk);
}

TEST(ParserBin, EveryFieldTypeRoundTripsFromTextThroughABinFile) {
    using alltypes::AllTypes;
    const ParseTableRow* table = alltypes::kTable;
    AllTypes written;
    // The fields get their defaults before the text is read, since the record is declared
    // uninitialised and the text need not name each field.
    StructInitFields(sizeof written, &written, table);
    ASSERT_TRUE(ParserReadText(alltypes::kAllTypesText, table, &written));
    // These two checks make sure the text gives both an array with records and a pointer left
    // null, so that the round trip covers both.
    ASSERT_EQ(eaSize(&written.parts), 3);
    ASSERT_EQ(written.absent, nullptr);

    vtrtest::TempDir dir;
    std::string path = "/" + dir.file("all.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), table, &written, nullptr, 0));
    AllTypes read;
    StructInitFields(sizeof read, &read, table);
    ASSERT_TRUE(ParserReadBinaryFile(nullptr, nullptr, path.c_str(), table, &read, nullptr));
    EXPECT_EQ(StructCompare(table, &written, &read), 0);
    EXPECT_EQ(read.absent, nullptr);  // an absent optional record stays absent
    ASSERT_NE(read.optional, nullptr);
    EXPECT_EQ(std::memcmp(read.raw, written.raw, sizeof read.raw), 0);
    // The record is used again below, so what it holds has to be released first.
    StructClearFields(table, &read);

    // With SERVER_ONLY excluded its row is not in the file: reading the image with a table
    // that lacks the row gives the same record but for that field.
    std::string image = writeImage(table, &written, nullptr, SERVER_ONLY);
    // The + 1 copies the end row too; without it a walk over the table would run past the vector.
    std::vector<ParseTableRow> without(table, table + alltypes::kRowCount + 1);
    without.erase(without.begin() + alltypes::kSecret);
    // Initialised with the full table, so secret has its starting value although the shorter table
    // never touches it.
    StructInitFields(sizeof read, &read, table);
    // This depends on readImage skipping the checksum: the header was written with the full
    // table's, and the shorter table has another layout.
    ASSERT_TRUE(readImage(image, without.data(), &read));
    EXPECT_EQ(read.secret, 0);
    // Copying the one missing field lets a comparison over the full table check all the others.
    read.secret = written.secret;
    EXPECT_EQ(StructCompare(table, &written, &read), 0);
    StructClearFields(table, &read);
    StructClearFields(table, &written);
}

// A record that can hold its own kind in two ways: one behind a pointer, or several in an array.
// The test below builds a chain with one or the other.
struct Link {
    int32_t depth;
    Link* next;
    Link** more;
};
extern const ParseTableRow kLink[];
const ParseTableRow kLink[] = {
    {"Depth", TOK_INT, offsetof(Link, depth), 0, nullptr, 0},
    {"Next", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Link, next), sizeof(Link), kLink, 0},
    {"More", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Link, more), sizeof(Link), kLink, 0},
    {},
};

TEST(ParserBin, RecordsNestedDeeperThanAnyDataSetAreRefused) {
    // A chain of records each holding the next, behind a pointer or as the one record of an
    // array: one within the nesting limit reads back, a longer one fails instead of running the
    // stack out.
    for (bool inArray : {false, true}) {
        // The nesting limit lies somewhere between the two lengths; the test does not fix its
        // exact value.
        for (int length : {100, 1000}) {
            Link head{};
            Link* at = &head;
            // The count starts at 1 because head is the first record: a length of 100 is head and
            // 99 allocated ones, with depths 0 to 99.
            for (int i = 1; i < length; ++i) {
                auto* next = static_cast<Link*>(std::calloc(1, sizeof(Link)));
                next->depth = i;
                if (inArray)
                    eaPush(&at->more, next);
                else
                    at->next = next;
                at = next;
            }
            SimpleBuf* out = SimpleBufOpenWrite(nullptr);
            int bytes = 0;
            // Writing has to succeed for both lengths; the limit tested here belongs to the
            // reader.
            ASSERT_TRUE(ParserWriteBinaryTable(out, kLink, &head, &bytes, 0, 0));
            SimpleBuf* in = SimpleBufSetData(out->data, out->size);
            Link read{};
            ErrorCapture errors;
            bytes = 0;
            EXPECT_EQ(ParserReadBinaryTable(in, kLink, &read, &bytes), length == 100)
                << length << (inArray ? " in arrays" : " behind pointers");
            if (length == 100) {
                EXPECT_EQ(StructCompare(kLink, &head, &read), 0);
            }
            // Clearing happens after a refusal too, as the reader may have built part of the chain
            // by then. It releases what the record holds and not the record itself, which is why
            // records on the stack can be passed.
            StructClearFields(kLink, &read);
            StructClearFields(kLink, &head);
            // The reading buffer was given the bytes of out, so it is closed before out is.
            SimpleBufClose(in);
            SimpleBufClose(out);
        }
    }
}

// ---- The table reader's own reads ----

// A record image read as the types' readers alone read it: every row through its type's reader
// (or its walker), arrays of nested records appended and read the same way.
bool readByTypeReaders(SimpleBuf* in, const ParseTableRow* table, void* rec, int* bytes) {
    uint32_t length = 0;
    if (SimpleBufReadU32(in, &length) != 4) return false;
    // Counts the bytes taken after the length word, to be compared with that word at the end.
    int data = 0;
    for (int i = 0; !parseRowIsEnd(table[i]); ++i) {
        const ParseTableRow& row = table[i];
        // Alias rows name a field that another row already covers, and they have no bytes in the
        // image.
        if (row.type & REDUNDANTNAME) continue;
        bool ok = true;
        // Only growing arrays of nested records are walked here. Nested records in place or behind
        // a single pointer go through the reader chosen in the other branch.
        if (tokenTypeOf(row.type) == TOK_EMBEDDEDSTRUCT &&
            tokenStoreGetStorageKind(row.type) == STORE_PTR_EARRAY) {
            uint32_t count = 0;
            size_t n = SimpleBufReadU32(in, &count);
            data += int(n);
            ok = n == 4;
            // The count comes from the image and may be damaged. The loop ends at the first
            // element that cannot be read, so a count of 0xFFFFFFFF over a short image stops soon.
            for (uint32_t k = 0; ok && k < count; ++k) {
                void* nested = std::calloc(1, size_t(row.param));
                // The new record joins the array before it is read, so one that fails halfway
                // stays in the outer record, where it is compared and later released.
                eaPush(static_cast<void***>(tokenStoreField(i, table, rec)), nested);
                ok = readByTypeReaders(in, static_cast<const ParseTableRow*>(row.subtable),
                                       nested, &data);
            }
        } else {
            // A row with a single value uses its type's own reader; a row with several, such as a
            // fixed or growing array, uses the walker of its family, which goes over the elements.
            TokenReadBinFn op = tokenHandlerFamily(row.type) == kTokenFamilySingle
                                    ? tokenTypeOfRow(row).ops.readbin
                                    : tokenWalker(row.type).readbin;
            // A type without a reader takes no bytes and does not fail the record.
            ok = !op || op(in, table, i, rec, 0, &data);
        }
        if (!ok) return false;
    }
    *bytes += 4 + data;
    return uint32_t(data) == length;
}

// What one read did: its answer, where it left the buffer, the types' reports, and the record.
struct ReadOutcome {
    bool ok;
    size_t position;
    std::vector<std::string> reports;
};

template <class Read>
ReadOutcome readWith(Read&& read, const std::string& image, const ParseTableRow* table, void* rec,
                     size_t size) {
    // This has to come before the read: expectSameRead passes uninitialised records, and a read
    // that stops early leaves the later fields as they are set here.
    StructInitFields(size, rec, table);
    SimpleBuf* in = SimpleBufSetData(image.data(), image.size());
    ErrorCapture errors;
    int bytes = 0;
    // Braces evaluate their items from left to right, so the read has finished before the position
    // is taken. As arguments of an ordinary call the two could run in either order.
    ReadOutcome out{read(in, table, rec, &bytes), in->position, {}};
    // Messages that begin with the table reader's own name are dropped, since readByTypeReaders
    // makes no such reports; what remains comes from code that both ways of reading use. The
    // search from position 0 matches a prefix and nothing further in.
    for (const std::string& t : errors.texts())
        if (t.rfind("ParserReadBinaryTable:", 0) != 0) out.reports.push_back(t);
    SimpleBufClose(in);
    return out;
}

// Reads image with the table reader and with the types' readers into fresh records, and expects
// the same outcome and equal records. The table reader's record stays in *kept when given; its
// answer is returned.
template <class Rec>
bool expectSameRead(const std::string& image, const ParseTableRow* table, const std::string& what,
                    Rec* kept = nullptr) {
    Rec ours, theirs;
    ReadOutcome a = readWith(ParserReadBinaryTable, image, table, &ours, sizeof ours);
    ReadOutcome b = readWith(readByTypeReaders, image, table, &theirs, sizeof theirs);
    EXPECT_EQ(a.ok, b.ok) << what;
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.reports, b.reports) << what;
    // The records are compared after failed reads as well, so both readers must leave the same
    // partly filled record.
    EXPECT_EQ(StructCompare(table, &ours, &theirs), 0) << what;
    StructClearFields(table, &theirs);
    // The assignment copies pointers, so the texts and arrays now belong to the caller's record.
    // Clearing ours as well would release them twice; the caller clears *kept instead.
    if (kept)
        *kept = ours;
    else
        StructClearFields(table, &ours);
    return a.ok;
}

// Writes the record alone, without file header or source-file section, so the image begins with
// the record's length word.
std::string recordImage(const ParseTableRow* table, const void* rec) {
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    EXPECT_TRUE(ParserWriteBinaryTable(out, table, rec, &bytes, 0, 0));
    std::string image = bytesOf(out);
    SimpleBufClose(out);
    return image;
}

// The shapes of a map cache: placements (a name, vectors of floats, a word) in arrays inside
// defs, a text with a default and a pooled one.
struct Place {
    char* name;
    float pos[3];
    float pyr[3];
    int32_t flags;
};
// A STRUCTPARAM value stands right after the word that opens the record, as grpOrun does in "Group
// grpOrun". The "End" row is the word that closes a record in text; the empty row after it is what
// ends the table.
const ParseTableRow kPlace[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Place, name), 0, nullptr, 0},
    {"Pos", TOK_F32 | FIXED_ARRAY, offsetof(Place, pos), 3, nullptr, 0},
    {"PYR", TOK_F32 | FIXED_ARRAY, offsetof(Place, pyr), 3, nullptr, 0},
    {"Flags", TOK_INT, offsetof(Place, flags), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Def {
    char* name;
    Place** groups;
    char* type;
    float alpha;
    char* sound;
    Place** more;
};
// The meaning of param depends on the row: the record size for "Group" and "More", a pointer to
// the default text for "Type". In kPlace it is the number of elements of a fixed array.
const ParseTableRow kDef[] = {
    {"Def", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Def, name), 0, nullptr, 0},
    {"Group", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Def, groups), sizeof(Place), kPlace,
     0},
    {"Type", TOK_FIXEDSTRING | INDIRECT, offsetof(Def, type), intptr_t("Veravi.fx"), nullptr, 0},
    {"Alpha", TOK_F32, offsetof(Def, alpha), 0, nullptr, 0},
    {"Sound", TOK_FIXEDSTRING | INDIRECT | POOL_STRING, offsetof(Def, sound), 0, nullptr, 0},
    {"More", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Def, more), sizeof(Place), kPlace, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Map {
    int32_t version;
    Def** defs;
};
const ParseTableRow kMap[] = {
    {"Version", TOK_INT, offsetof(Map, version), 0, nullptr, 0},
    {"Def", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Map, defs), sizeof(Def), kDef, 0},
    {},
};
// The three defs differ on purpose of the checks below: the first sets Type to an empty text and
// has two groups, one of them with a name alone; the second leaves Type out and uses the other
// array; the third has only its name.
constexpr char kMapText[] =
    "Version 2\n"
    "Def grpKelvari\n"
    "\tGroup grpOrun\n\t\tPos 1 2 3\n\t\tPYR 0 90 0\n\t\tFlags 1\n\tEnd\n"
    "\tGroup grpTesk\n\tEnd\n"
    "\tType \"\"\n"
    "\tAlpha 0.5\n"
    "\tSound Veravi_bells\n"
    "End\n"
    "Def grpOrun\n"
    "\tMore grpTesk\n\t\tPos -4 0 8.5\n\tEnd\n"
    "End\n"
    "Def grpTesk\n"
    "End\n";

TEST(ParserBin, TheTableReaderReadsWhatTheTypeReadersRead) {
    // Every field type, and the shapes of a map cache, from the whole image and from every
    // shorter piece of it: the same answer, the same bytes taken, the same reports and the same
    // record, whichever field the image stops in.
    alltypes::AllTypes all;
    StructInitFields(sizeof all, &all, alltypes::kTable);
    ASSERT_TRUE(ParserReadText(alltypes::kAllTypesText, alltypes::kTable, &all));
    const std::string allImage = recordImage(alltypes::kTable, &all);
    // The image is a string of its own, so the record can be released before the reads begin.
    StructClearFields(alltypes::kTable, &all);
    Map map;
    StructInitFields(sizeof map, &map, kMap);
    ASSERT_TRUE(ParserReadText(kMapText, kMap, &map));
    ASSERT_EQ(eaSize(&map.defs), 3);
    const std::string mapImage = recordImage(kMap, &map);
    StructClearFields(kMap, &map);

    // The bound includes the full size, so the last round reads the whole image and the first
    // reads an empty one.
    for (size_t cut = 0; cut <= allImage.size(); ++cut)
        expectSameRead<alltypes::AllTypes>(allImage.substr(0, cut), alltypes::kTable,
                                           "every type, " + std::to_string(cut) + " bytes");
    for (size_t cut = 0; cut <= mapImage.size(); ++cut)
        expectSameRead<Map>(mapImage.substr(0, cut), kMap, "map, " + std::to_string(cut) + " bytes");

    Map back{};
    expectSameRead<Map>(mapImage, kMap, "whole map", &back);
    ASSERT_EQ(eaSize(&back.defs), 3);
    const Def* d = back.defs[0];
    ASSERT_EQ(eaSize(&d->groups), 2);
    EXPECT_STREQ(d->groups[0]->name, "grpOrun");
    EXPECT_EQ(d->groups[0]->pyr[1], 90);
    EXPECT_EQ(d->groups[0]->flags, 1);
    EXPECT_EQ(d->type, nullptr) << "an empty text replaces the default with none";
    EXPECT_EQ(d->alpha, 0.5f);
    EXPECT_STREQ(d->sound, "Veravi_bells");
    // This def names no Type, so the default from its row was stored when the text was read, and
    // it comes back through the image.
    EXPECT_STREQ(back.defs[1]->type, "Veravi.fx");
    EXPECT_EQ(back.defs[1]->more[0]->pos[2], 8.5f);
    StructClearFields(kMap, &back);
}

// Records of every shape the table reader reads itself, made at random: words next to each
// other and apart, bytes, fixed arrays, growing arrays of numbers and texts, heap and pooled
// texts, records in place, behind a pointer and in arrays.
struct Leaf {
    int32_t n;
    char* text;
    int32_t* ints;
};
const ParseTableRow kLeaf[] = {
    {"N", TOK_INT, offsetof(Leaf, n), 0, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Leaf, text), 0, nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Leaf, ints), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// a, b and vec fill offsets 0 to 19 without a gap. The six single bytes after them end at 25, so
// apart starts at 28, behind two bytes of padding, and cannot be joined to the earlier words.
struct Mixed {
    int32_t a;
    float b;
    float vec[3];
    uint8_t flag;
    uint8_t on;
    uint8_t rgba[4];
    int32_t apart;
    int32_t* ints;
    float* floats;
    char* name;
    char** tags;
    char* pooled;
    Leaf inner;
    Leaf* optional;
    Leaf** leaves;
};
// The alias row lies between B and Vec, whose bytes follow each other in the image all the same.
// fill names rows 12 (Pooled) and 15 (Leaf) by index, so a row added or removed before them means
// changing those numbers.
const ParseTableRow kMixed[] = {
    {"A", TOK_INT, offsetof(Mixed, a), 0, nullptr, 0},
    {"B", TOK_F32, offsetof(Mixed, b), 0, nullptr, 0},
    {"AliasA", TOK_INT | REDUNDANTNAME, offsetof(Mixed, a), 0, nullptr, 0},
    {"Vec", TOK_F32 | FIXED_ARRAY, offsetof(Mixed, vec), 3, nullptr, 0},
    {"Flag", TOK_U8, offsetof(Mixed, flag), 0, nullptr, 0},
    {"On", TOK_BOOL, offsetof(Mixed, on), 0, nullptr, 0},
    {"Rgba", TOK_U8 | FIXED_ARRAY, offsetof(Mixed, rgba), 4, nullptr, 0},
    {"Apart", TOK_INT, offsetof(Mixed, apart), 0, nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Mixed, ints), 0, nullptr, 0},
    {"Floats", TOK_F32 | EARRAY, offsetof(Mixed, floats), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Mixed, name), 0, nullptr, 0},
    {"Tags", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Mixed, tags), 0, nullptr, 0},
    {"Pooled", TOK_FIXEDSTRING | INDIRECT | POOL_STRING, offsetof(Mixed, pooled), 0, nullptr, 0},
    {"Inner", TOK_EMBEDDEDSTRUCT, offsetof(Mixed, inner), sizeof(Leaf), kLeaf, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Mixed, optional), sizeof(Leaf), kLeaf, 0},
    {"Leaf", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Mixed, leaves), sizeof(Leaf), kLeaf, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

struct MixedList {
    int32_t count;
    Mixed** all;
};
const ParseTableRow kMixedList[] = {
    {"Count", TOK_INT, offsetof(MixedList, count), 0, nullptr, 0},
    {"Mixed", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(MixedList, all), sizeof(Mixed), kMixed, 0},
    {},
};

TEST(ParserBin, TheTableReaderReadsRandomRecordsAsTheTypeReadersDo) {
    // Many random records (most fields left zero, as in definitions), alone and in an array,
    // each whole, cut at a random byte and with one random byte changed (counts and lengths
    // that do not fit, texts with zero bytes): the table reader's outcome and record are the
    // types' readers' every time.
    uint32_t seed = 0x5eed1234u;
    // A linear congruential generator with a fixed start, so a failing round comes back on each
    // run. The low eight bits are dropped because they repeat after short periods. A bound of 0
    // gives 0 instead of a division by zero.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return n ? (seed >> 8) % n : 0;
    };
    // Gives zero in at least two draws of three, so some(2) is true about once in six.
    auto some = [&](uint32_t n) { return next(3) == 0 ? next(n) : 0; };
    auto text = [&](bool maybeEmpty) {
        std::string t;
        // The length is 0 to 11 when the text may be empty, otherwise 1 to 11.
        const uint32_t length = next(maybeEmpty ? 12 : 11) + (maybeEmpty ? 0 : 1);
        for (uint32_t i = 0; i < length; ++i)
            t += char(next(8) == 0 ? '\0' : 'a' + int(next(26)));
        return t;
    };
    auto fill = [&](Mixed* m) {
        // Half the time 1 << 23 is taken off, so the values run from -8388608 to 16777215 and
        // negative words occur too.
        m->a = int32_t(some(1u << 24)) - (next(2) ? 0 : 1 << 23);
        m->b = float(some(10000)) / 7.0f;
        for (float& v : m->vec) v = float(some(100));
        m->flag = uint8_t(some(256));
        m->on = uint8_t(some(2));
        for (uint8_t& c : m->rgba) c = uint8_t(some(256));
        m->apart = int32_t(some(50));
        // n is drawn once, in the loop's first part; calling some in the condition would draw a
        // new limit for each element.
        for (uint32_t i = 0, n = some(5); i < n; ++i) eaiPush(&m->ints, int(next(1000)));
        for (uint32_t i = 0, n = some(5); i < n; ++i) eafPush(&m->floats, float(next(1000)) / 3);
        // strdup stops at the first zero byte, so the stored text can be shorter than the one
        // drawn, and empty when the zero comes first.
        if (some(2)) m->name = strdup(text(false).c_str());
        for (uint32_t i = 0, n = some(4); i < n; ++i) eaPush(&m->tags, strdup(text(true).c_str()));
        // The pooled text is stored through its row and not as a strdup'd pointer like name,
        // because clearing the record treats the two kinds of text differently.
        if (some(2)) tokenStoreSetString(12, kMixed, m, 0, text(false).c_str(), nullptr, nullptr);
        m->inner.n = int32_t(some(7));
        if (some(2)) m->inner.text = strdup(text(false).c_str());
        if (some(2)) {
            m->optional = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
            m->optional->n = int32_t(some(9));
        }
        for (uint32_t i = 0, n = some(4); i < n; ++i) {
            // The call puts the new record into the leaves array itself, so there is no eaPush
            // here.
            Leaf* leaf = static_cast<Leaf*>(
                tokenStoreNewStruct(15, kMixed, m, -1, sizeof(Leaf), nullptr, nullptr));
            leaf->n = int32_t(some(1000));
            if (some(2)) leaf->text = strdup(text(false).c_str());
            for (uint32_t k = 0, j = some(3); k < j; ++k) eaiPush(&leaf->ints, int(next(100)));
        }
    };
    // Only the whole image has to be read successfully. A cut or changed one may still be
    // readable, so its answer is ignored and just the agreement checked inside sameRead counts.
    auto mutations = [&](const std::string& image, auto sameRead, const std::string& what) {
        EXPECT_TRUE(sameRead(image, what + ", whole"));
        // The draw stays below the image's size, so at least one byte is always missing.
        sameRead(image.substr(0, next(uint32_t(image.size()))), what + ", cut");
        std::string changed = image;
        // Starting at 4 spares the outermost length word, so the damage falls on the fields,
        // counts and inner lengths behind it. The image must be longer than 4 bytes, which holds
        // here as both tables begin with an int.
        const size_t at = 4 + next(uint32_t(image.size() - 4));
        // Half of the changes write 0xFF, which turns a count or a length into a very large or
        // negative one.
        changed[at] = char(next(2) ? 0xFF : next(256));
        sameRead(changed, what + ", byte " + std::to_string(at) + " changed");
    };
    // Stops at the first round that fails, so one fault does not flood the output with later
    // rounds.
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        const std::string what = "round " + std::to_string(round);
        Mixed m{};
        StructInitFields(sizeof m, &m, kMixed);
        fill(&m);
        const std::string alone = recordImage(kMixed, &m);
        StructClearFields(kMixed, &m);
        mutations(alone, [&](const std::string& image, const std::string& w) {
            return expectSameRead<Mixed>(image, kMixed, w);
        }, what + ", alone");

        MixedList list{};
        // count is a plain word in front of the array and is not tied to the number of records,
        // which is 1 to 3.
        list.count = int32_t(next(3));
        for (uint32_t i = 0, n = 1 + next(3); i < n; ++i) {
            auto* one = static_cast<Mixed*>(std::calloc(1, sizeof(Mixed)));
            fill(one);
            eaPush(&list.all, one);
        }
        const std::string many = recordImage(kMixedList, &list);
        StructClearFields(kMixedList, &list);
        mutations(many, [&](const std::string& image, const std::string& w) {
            return expectSameRead<MixedList>(image, kMixedList, w);
        }, what + ", in an array");
    }
}

// Wide records of numbers and texts (a definition's many flags, values and names, nearly all
// zero) in an array: single values set at every place in the long runs of zeros, and two of
// them close together, read back as the types' readers read them.
struct WideRec {
    // The test numbers these 80 fields in table order: even numbers are values and odd ones texts,
    // so field 6 is values[3] and field 7 is texts[3].
    int32_t values[40];
    char* texts[40];
};
struct WideList {
    WideRec** all;
};

TEST(ParserBin, LongRunsOfZerosReadAsTheTypeReadersDo) {
    // A number row and a text row in turn, so that each is a step of its own.
    static const std::vector<ParseTableRow> wide = [] {
        // The offsets are worked out from the index, with 4 bytes for an int and 8 for a pointer,
        // so the table fits a build with 64-bit pointers. The vector is filled once and then left
        // alone, as the list table below keeps a pointer to its rows.
        std::vector<ParseTableRow> rows;
        for (size_t i = 0; i < 40; ++i) {
            rows.push_back({"V", TOK_INT, uint32_t(offsetof(WideRec, values) + i * 4), 0, nullptr, 0});
            rows.push_back({"T", TOK_FIXEDSTRING | INDIRECT, uint32_t(offsetof(WideRec, texts) + i * 8), 0, nullptr,
                            0});
        }
        rows.push_back({});
        return rows;
    }();
    const ParseTableRow list[] = {
        {"Wide", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(WideList, all), sizeof(WideRec),
         wide.data(), 0},
        {},
    };
    for (int first = 0; first < 80 && !HasFailure(); ++first) {
        // -1 means that no second field is set. The others lie one, two and seventeen fields
        // further on, or at the very last field.
        for (int second : {-1, first + 1, first + 2, first + 17, 79}) {
            // Skips places beyond the last field, and the case where both would be the same field.
            if (second >= 80 || second == first) continue;
            WideList holder{};
            // Two equal records, so that reading has to go on correctly into the next record after
            // the zeros that end the first.
            for (int copy = 0; copy < 2; ++copy) {
                auto* w = static_cast<WideRec*>(std::calloc(1, sizeof(WideRec)));
                for (int at : {first, second}) {
                    if (at < 0) continue;
                    // The + 1 keeps the value of field 0 from being zero, which could not be told
                    // from a field left unset.
                    if (at % 2 == 0) w->values[at / 2] = at + 1;
                    else w->texts[at / 2] = strdup("Vessa");
                }
                eaPush(&holder.all, w);
            }
            const std::string image = recordImage(list, &holder);
            StructClearFields(list, &holder);
            EXPECT_TRUE(expectSameRead<WideList>(image, list, "fields " + std::to_string(first) + ", " +
                                                                 std::to_string(second)));
        }
    }
}

// A one-text record image: the length word, then the text as a Pascal string of its bytes with
// padding bytes after it (all of them unless cut).
struct TextRec {
    char* text;
};
// The default tells the results apart: a failed read leaves "Sorvani" in place, while an empty
// text that was read replaces it with null.
const ParseTableRow kTextRec[] = {
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(TextRec, text), intptr_t("Sorvani"), nullptr, 0},
    {},
};
std::string textImage(const std::string& text, size_t paddingCut = 0) {
    // The two length bytes count towards the multiple of four: "Qel" takes 5 bytes and gets 3 of
    // padding, or 2 with a cut of 1. The cut must not exceed the padding, since the subtraction is
    // unsigned and would wrap.
    const size_t padding = (4 - (2 + text.size()) % 4) % 4 - paddingCut;
    // The length word counts the padding that is really there, so an image with its padding cut
    // still agrees with its own length.
    const uint32_t data = uint32_t(2 + text.size() + padding);
    std::string image(reinterpret_cast<const char*>(&data), 4);
    image += char(text.size() & 0xFF);
    image += char(text.size() >> 8);
    return image + text + std::string(padding, '\0');
}

TEST(ParserBin, TextsReadAsTheStringReaderReadsThem) {
    // The limit kBinStringMax includes the closing zero byte, so the longest text has one
    // character less; the case with one more "v" must fail.
    const std::string longest(tp::kBinStringMax - 1, 'v');
    // The last two images stop inside the text field: 9 bytes are the length word, the text's
    // length and 3 of its 7 letters, and 5 bytes leave just one of the two bytes of the text's
    // length.
    const struct {
        const char* what;
        std::string image;
        bool ok;
        const char* text;  // null: none
    } cases[] = {
        {"a text", textImage("Ulvarin"), true, "Ulvarin"},
        {"an empty text", textImage(""), true, nullptr},
        {"a text with a zero byte", textImage(std::string("Ka\0rel", 6)), true, "Ka"},
        {"a zero byte first", textImage(std::string("\0Karel", 6)), true, nullptr},
        {"padding cut off at the end", textImage("Qel", 1), true, "Qel"},
        {"the longest text", textImage(longest), true, longest.c_str()},
        {"one byte too long", textImage(longest + "v"), false, "Sorvani"},
        {"text cut short", textImage("Ulvarin").substr(0, 9), false, "Sorvani"},
        {"length cut short", textImage("Ulvarin").substr(0, 5), false, "Sorvani"},
    };
    for (const auto& c : cases) {
        TextRec rec{};
        EXPECT_EQ(expectSameRead<TextRec>(c.image, kTextRec, c.what, &rec), c.ok) << c.what;
        if (c.text)
            EXPECT_STREQ(rec.text, c.text) << c.what;
        else
            EXPECT_EQ(rec.text, nullptr) << c.what;
        StructClearFields(kTextRec, &rec);
    }
}

TEST(ParserBin, TheIncludeMaskWritesOnlyTheRowsSharingABit) {
    struct Two {
        int32_t a, b;
    } rec{3, 4};
    const ParseTableRow table[] = {
        {"A", TOK_INT | USEROPTIONBIT_1, offsetof(Two, a), 0, nullptr, 0},
        {"B", TOK_INT, offsetof(Two, b), 0, nullptr, 0},
        {},
    };
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    ASSERT_TRUE(ParserWriteBinaryTable(out, table, &rec, &bytes, USEROPTIONBIT_1, 0));
    // A length of 4 and then the value 3: the row left out has no bytes at all, not a zero in its
    // place.
    EXPECT_EQ(hexOf(bytesOf(out)), "04 00 00 00 03 00 00 00");
    // The count includes the record's length word, 4 + 4.
    EXPECT_EQ(bytes, 8);
    SimpleBufClose(out);
}

// ---- The layout checksum ----

const StaticDefine kColours[] = {
    staticDefineIntRows(),
    staticDefineInt("Red", 1),
    staticDefineInt("Blue", 2),
    staticDefineEnd(),
};
// Differs from kColours in the value of one name, so the checksum has to cover the values of a
// define list as well as its names.
const StaticDefine kOtherColours[] = {
    staticDefineIntRows(),
    staticDefineInt("Red", 1),
    staticDefineInt("Blue", 3),
    staticDefineEnd(),
};

struct Sub {
    int32_t x;
};
const ParseTableRow kSub[] = {{"X", TOK_INT, offsetof(Sub, x), 0, nullptr, 0}, {}};
// Same type and offset as kSub with another field name, so a change deep in a nested table has to
// reach the checksum of the outer one.
const ParseTableRow kSubOther[] = {{"Y", TOK_INT, offsetof(Sub, x), 0, nullptr, 0}, {}};

struct Layout {
    int32_t count;
    int32_t fixed[3];
    char name[16];
    Sub sub;
    int32_t colour;
};

// Returns a new vector on each call, so a change applied for one case does not carry over into the
// next.
std::vector<ParseTableRow> baseLayout() {
    return {
        {"Count", TOK_INT, offsetof(Layout, count), 5, nullptr, 0},
        {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Layout, fixed), 3, nullptr, 0},
        {"Name", TOK_FIXEDSTRING, offsetof(Layout, name), 16, nullptr, 0},
        {"Sub", TOK_EMBEDDEDSTRUCT, offsetof(Layout, sub), sizeof(Sub), kSub, 0},
        {"Colour", TOK_INT, offsetof(Layout, colour), 0, kColours, 0},
        {},
    };
}

uint32_t checksumOf(const std::vector<ParseTableRow>& rows) {
    return ParserTableChecksum(nullptr, rows.data());
}

TEST(ParserBin, TheLayoutChecksumFollowsTheLayoutAndNothingElse) {
    const uint32_t base = checksumOf(baseLayout());
    EXPECT_EQ(ParserTableChecksum(nullptr, kEmpty), 0x01000000u);  // digest 00 00 00 01

    struct Change {
        const char* what;
        void (*apply)(std::vector<ParseTableRow>&);
        bool changes;
    };
    // The three cases marked false are what the checksum leaves out: alias rows, offsets in memory
    // and format words. Fields can therefore move within a struct without old files being refused,
    // whereas a new name, type word, default, size, nested table or define list changes it.
    const Change changes[] = {
        {"an alias row added",
         [](auto& t) {
             t.insert(t.begin() + 1, {"Alias", TOK_INT | REDUNDANTNAME, 0, 0, nullptr, 0});
         },
         false},
        {"an offset", [](auto& t) { t[0].offset = 40; }, false},
        {"a format word", [](auto& t) { t[0].format = FORMAT_IP; }, false},
        {"a name", [](auto& t) { t[0].name = "Counter"; }, true},
        {"a type word", [](auto& t) { t[0].type = TOK_INT | SERVER_ONLY; }, true},
        {"a default", [](auto& t) { t[0].param = 6; }, true},
        {"an element count", [](auto& t) { t[1].param = 4; }, true},
        {"a string length", [](auto& t) { t[2].param = 15; }, true},
        {"a nested table", [](auto& t) { t[3].subtable = kSubOther; }, true},
        {"a define list", [](auto& t) { t[4].subtable = kOtherColours; }, true},
    };
    for (const Change& c : changes) {
        std::vector<ParseTableRow> table = baseLayout();
        c.apply(table);
        EXPECT_EQ(checksumOf(table) != base, c.changes) << c.what;
    }

    // A define context given with the data set is part of it.
    const StaticDefine sizes[] = {staticDefineInt("Large", 3), staticDefineEnd()};
    DefineContext* context = defineContextCreate(nullptr);
    DefineAddIntList(sizes, context);
    // The table is the same as for base, so the difference comes from the context alone.
    EXPECT_NE(ParserTableChecksum(context, baseLayout().data()), base);
    defineContextDestroy(context);
}

struct Node {
    Node** children;
    Node* partner;
};
// Both tables are declared first because kNodeA's rows point to kNodeB, which is defined after it;
// extern allows the declaration without an initialiser.
extern const ParseTableRow kNodeA[];
extern const ParseTableRow kNodeB[];
const ParseTableRow kNodeA[] = {
    {"Child", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Node, children), sizeof(Node), kNodeA,
     0},
    {"Partner", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Node, partner), sizeof(Node), kNodeB, 0},
    {},
};
const ParseTableRow kNodeB[] = {
    {"Back", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Node, partner), sizeof(Node), kNodeA, 0},
    {},
};

TEST(ParserBin, TablesThatReferToThemselvesEndTheChecksum) {
    // kNodeA holds itself and kNodeB, which holds kNodeA again.
    uint32_t a = ParserTableChecksum(nullptr, kNodeA);
    // Following the references has to end, and a second run must give the same value, so nothing
    // kept from the first run may leak into it.
    EXPECT_EQ(a, ParserTableChecksum(nullptr, kNodeA));
    EXPECT_NE(a, ParserTableChecksum(nullptr, kNodeB));
}

TEST(ParserBin, TheBaseLayoutRecordGoesThroughMemoryOnceItsTableIsRegistered) {
    struct Two {
        int32_t a, b;
    } rec{3, -4}, back{};
    const ParseTableRow table[] = {
        {"A", TOK_INT, offsetof(Two, a), 0, nullptr, 0},
        {"B", TOK_INT, offsetof(Two, b), 0, nullptr, 0},
        {},
    };
    char* image = nullptr;
    // The text already in the string shows that writing appends: the four letters stay and the
    // image begins behind them.
    estrCopyCString(&image, "head");
    // No table is registered yet, so there is no layout to write with and the call fails.
    EXPECT_FALSE(ParserWriteBinaryToMemory(&image, &rec));
    parserBinSetBaseLayoutTable(table);
    ASSERT_TRUE(ParserWriteBinaryToMemory(&image, &rec));
    // The image is 12 bytes, the length word and two ints, after the 4 bytes of "head".
    ASSERT_EQ(estrLength(&image), 4 + 12);
    EXPECT_TRUE(ParserReadBinaryFromMemory(image + 4, 12, &back));
    EXPECT_EQ(back.a, 3);
    EXPECT_EQ(back.b, -4);
    ErrorCapture errors;
    // With 10 bytes the second int is cut in half.
    EXPECT_FALSE(ParserReadBinaryFromMemory(image + 4, 10, &back));
    // The registration outlives this test while the table is local to it, so it is taken back
    // before the table goes out of scope.
    parserBinSetBaseLayoutTable(nullptr);
    estrDestroy(&image);
}

}  // namespace
