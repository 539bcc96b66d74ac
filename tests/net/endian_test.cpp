// The record swapper: its own integer swaps while the text parser is absent, the handlers it
// dispatches to by storage kind once installed, and the byte-order report.
#include "net/endian.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct Record {
    uint32_t flag;
    uint16_t version;
    uint16_t spare;
    uint64_t offset;
    uint32_t alias;
    float ratio;
};

const ParseTableRow kRecordTable[] = {
    {"flag", TOK_INT, offsetof(Record, flag), 0, nullptr, 0},
    {"version", TOK_INT16, offsetof(Record, version), 0, nullptr, 0},
    {"offset", TOK_INT64, offsetof(Record, offset), 0, nullptr, 0},
    {"alias", TOK_INT | REDUNDANTNAME, offsetof(Record, flag), 0, nullptr, 0},
    {"ratio", 9, offsetof(Record, ratio), 0, nullptr, 0},
    {"", 0, 0, 0, nullptr, 0},
};

TEST(Endian, HostFlagAndBuiltInSwapsOfIntegerFields) {
    EXPECT_EQ(HostIsLittleEndian, 1);
    // A header read on a host of the other order: the bytes as the file holds them.
    Record r{0x0DF0ADDE, 0x0A00, 0x1234, 0x0807060504030201ULL, 0x55, 1.5f};
    StructEndianSwap(kRecordTable, &r);
    EXPECT_EQ(r.flag, 0xDEADF00Du);  // swapped once: the alias row is skipped
    EXPECT_EQ(r.version, 10);
    EXPECT_EQ(r.spare, 0x1234);      // not in the table
    EXPECT_EQ(r.offset, 0x0102030405060708ULL);
    EXPECT_EQ(r.ratio, 1.5f);        // a type the swapper does not know stays as it is
    StructEndianSwap(kRecordTable, nullptr);
    StructEndianSwap(nullptr, &r);
}

std::vector<std::pair<int, int>> g_calls;  // (family, row)

template <int Family>
void recordCall(const ParseTableRow*, int row, void*, int index) {
    EXPECT_EQ(index, 0);
    g_calls.push_back({Family, row});
}

TEST(Endian, InstalledHandlersAreCalledByStorageKind) {
    const ParseTableRow table[] = {
        {"single", TOK_INT, 0, 0, nullptr, 0},
        {"fixed", TOK_INT | FIXED_ARRAY, 4, 0, nullptr, 0},
        {"skipped", TOK_INT | REDUNDANTNAME, 0, 0, nullptr, 0},
        {"earray", TOK_INT | EARRAY, 8, 0, nullptr, 0},
        {nullptr, 0, 0, 0, nullptr, 0},
    };
    uint32_t record[4] = {1, 2, 3, 4};
    structSetEndianSwapHandlers(recordCall<kTokenFamilySingle>, recordCall<kTokenFamilyFixedArray>,
                                recordCall<kTokenFamilyEArray>);
    g_calls.clear();
    StructEndianSwap(table, record);
    structSetEndianSwapHandlers(nullptr, nullptr, nullptr);
    std::vector<std::pair<int, int>> expected = {
        {kTokenFamilySingle, 0}, {kTokenFamilyFixedArray, 1}, {kTokenFamilyEArray, 3}};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(record[0], 1u);  // the handlers own the swapping
}

TEST(Endian, TestReportsOrderAndBytes) {
    testing::internal::CaptureStdout();
    endianTest();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("This system is : Little Endian"), std::string::npos);
    EXPECT_NE(out.find(" int: 0x12345678 = bytes: 78 56 34 12  swapped = bytes: 12 34 56 78\n"),
              std::string::npos);
}

}  // namespace
