// CRC-32C in the form stored keys use, and path checksums that ignore case and slash direction.
#include "textparser/crc32c.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Crc32c, StartsFromZeroWithoutFinalInversion) {
    EXPECT_EQ(crc32cUpdate(3, "abc"), 0x562F9CCDu);
    EXPECT_EQ(crc32cUpdate(0, "abc"), 0u);
    EXPECT_EQ(crc32cUpdate(3, nullptr), 0u);
    // The published check value of "123456789" (0xE3069283) is the same CRC with all ones in
    // and out; undoing both from the value here must give it.
    const char* check = "123456789";
    uint32_t ours = crc32cUpdate(9, check);
    uint32_t allOnesIn = 0;
    {
        // The contribution of a start of all ones over 9 bytes, by linearity of the CRC.
        unsigned char zeros[9] = {};
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char b : zeros) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
        }
        allOnesIn = crc;
    }
    EXPECT_EQ((ours ^ allOnesIn) ^ 0xFFFFFFFFu, 0xE3069283u);
}

TEST(Crc32c, FileNamesIgnoreCaseAndSlashDirection) {
    const char* lower = "defs/powers/blaster_ranged.powers";
    EXPECT_EQ(fileNameCrc("DEFS\\Powers\\Blaster_Ranged.POWERS"), fileNameCrc(lower));
    EXPECT_EQ(fileNameCrc(lower), crc32cUpdate(int(std::strlen(lower)), lower));
    EXPECT_NE(fileNameCrc("defs/powers/a"), fileNameCrc("defs/powers/b"));
    EXPECT_EQ(fileNameCrc(""), 0u);
    EXPECT_EQ(fileNameCrc(nullptr), 0u);
}

}  // namespace
