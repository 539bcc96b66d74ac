// The costume wire form: history references of 1, 2 and 3 bits, exact sizes of a plain
// costume, round trips, and the refusals that leave the receiving costume as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/earray.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costumemenu.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "costumefixture.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/structops.h"

namespace {

using costumetest::CostumeData;

class CostumeWire : public CostumeData {
protected:
    void SetUp() override {
        CostumeData::SetUp();
        out = pktCreate(__FILE__, __LINE__);
    }
    void TearDown() override {
        if (in) pktFree(in);
        pktFree(out);
        CostumeData::TearDown();
    }
    uint32_t bits() const { return out->stream.bitLength; }
    // The bits one write adds, measured on a packet of its own.
    static uint32_t sizeOf(const std::function<void(Packet*)>& write) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        write(p);
        const uint32_t n = p->stream.bitLength;
        pktFree(p);
        return n;
    }
    Packet* received() {
        if (in) pktFree(in);
        in = vtrtest::receivedCopy(out);
        return in;
    }
    uint32_t unread() const {
        return in->stream.bitLength - uint32_t(bsGetCursorBitPosition(&in->stream));
    }

    Packet* out = nullptr;
    Packet* in = nullptr;
};

TEST_F(CostumeWire, HistoryRepeatsCostOneThenTwoThenThreeBits) {
    costume_ResetHistories();
    const uint32_t first = sizeOf([](Packet* p) {
        pktSendBits(p, 1, 0);
        pktSendIndexedString(p, "Veraviri_01", costumeMenuTables().partNames);
    });
    uint32_t at = bits();
    costume_SendHistoryString(out, "Veraviri_01");
    EXPECT_EQ(bits() - at, first);  // the first is sent in full
    struct Step {
        const char* text;
        uint32_t cost;  // 0: a first occurrence
    };
    const Step steps[] = {
        {"VERAVIRI_01", 1},  // the only entry: the flag alone
        {"GEO_Pants", 0},   {"veraviri_01", 2}, {"GEO_Pants", 2},
        {"Dots", 0},        {"Veraviri_01", 3}, {"Dots", 3},
    };
    for (const Step& s : steps) {
        at = bits();
        costume_SendHistoryString(out, s.text);
        if (s.cost)
            EXPECT_EQ(bits() - at, s.cost) << s.text;
        else
            EXPECT_GT(bits() - at, 3u) << s.text;
    }
    // The receiver mirrors it, names from the table coming back as the table spells them.
    Packet* p = received();
    costume_ResetHistories();
    const char* expected[] = {"Veraviri_01", "Veraviri_01", "GEO_Pants",   "Veraviri_01",
                              "GEO_Pants",   "Dots",        "Veraviri_01", "Dots"};
    for (const char* want : expected) {
        const char* got = nullptr;
        ASSERT_TRUE(costume_ReceiveHistoryString(p, &got)) << want;
        EXPECT_STREQ(got, want);
    }
    EXPECT_EQ(unread(), 0u);
}

// A costume of the six body parts, each empty.
Costume* plainCostume() {
    Costume* c = costume_Create(bodyPartCount());
    return c;
}

TEST_F(CostumeWire, APlainCostumeHasItsExactSize) {
    Costume* c = plainCostume();
    costume_Send(out, c);
    StashTable names = costumeMenuTables().partNames;
    const uint32_t header = 1 + 1 + sizeOf([](Packet* p) { pktSendBitsPack(p, 6, 0); }) + 32 + 1 +
                            3 + 1 + 36 * 32 + 30 * 32;
    const uint32_t none = 1 + sizeOf([&](Packet* p) { pktSendIndexedString(p, "None", names); });
    const uint32_t black =
        1 + sizeOf([](Packet* p) { pktSendIndexedValue(p, 0, costumeMenuTables().colors); });
    // A null geometry goes as "None"; the effect "None" means two colours; no set names.
    const uint32_t firstPart = none + 3 + 1 + black + 1 + 1 + 1;
    const uint32_t laterPart = 4 + 1 + 2 + 2;
    EXPECT_EQ(bits(), header + 1 + firstPart + 5 * laterPart);
    // A null EntTypeFile is one 0 bit; a part count equal to the body parts' is one 0 bit.
    EXPECT_EQ(vtrtest::bitString(out, 1), "0");

    Costume* back = costume_Create(bodyPartCount());
    back->numParts = 1;
    ASSERT_EQ(costume_Receive(received(), back), 1);
    EXPECT_EQ(unread(), 0u);
    EXPECT_EQ(back->numParts, 6);
    EXPECT_TRUE(costume_IsNone(back->parts[5]->geometry));
    EXPECT_STRCASEEQ(back->parts[5]->displayName, "None");  // the cache keeps one spelling
    costume_Destroy(back);
    costume_Destroy(c);
}

TEST_F(CostumeWire, EveryFieldRoundTrips) {
    Costume* c = plainCostume();
    c->entTypeFile = stringCacheAdd("fem");
    c->filePrefix = stringCacheAdd("fem");
    c->bodyType = 8;  // the last body type is accepted
    c->skinColor = costumeColor(255, 0, 0);
    c->sgColorSet = 5;
    c->sgColorMasks[5][5] = 0xDEADBEEFu;
    for (int i = 0; i < kCostumeScaleCount; ++i)
        c->scales[i] = float(i) * 0.03125f - 0.5f;
    costume_SetPart("object_library/chest.geo/GEO_Chest_Tights", "Veraviri_01", "mask", c, 1,
                    costumeColor(10, 20, 30), costumeColor(0, 0, 255));
    costume_SetPartFx("fx/capes/glow.fx", c, 1);
    c->parts[1]->color[2] = costumeColor(7, 7, 7, 7);
    c->parts[1]->color[3] = costumeColor(10, 20, 30);
    costume_SetPartNames("Plain", 1, c, "Upper", "Tights");
    costume_SetPart("Vrx_Unlisted_Geometry", "Veraviri_01", nullptr, c, 4, costumeColor(1, 2, 3),
                    costumeColor(4, 5, 6, 0));
    costume_SetPartNames(nullptr, 4, c, "Unlisted", nullptr);
    costume_Send(out, c);

    Costume* back = costume_Create(bodyPartCount());
    ASSERT_EQ(costume_Receive(received(), back), 1);
    EXPECT_EQ(unread(), 0u);
    EXPECT_STREQ(back->entTypeFile, "fem");
    EXPECT_STREQ(back->filePrefix, "fem");
    EXPECT_EQ(back->bodyType, 8);
    EXPECT_EQ(back->skinColor, c->skinColor);
    EXPECT_EQ(back->sgColorSet, 5);
    EXPECT_EQ(back->sgColorMasks[5][5], 0xDEADBEEFu);
    for (int i = 0; i < kCostumeScaleCount; ++i)
        EXPECT_FLOAT_EQ(back->scales[i], c->scales[i]);
    for (int slot : {1, 4}) {
        EXPECT_FALSE(costume_PartsDiffer(back->parts[slot], c->parts[slot]) &&
                     back->parts[slot]->name == c->parts[slot]->name)
            << slot;
        EXPECT_EQ(costume_CompareNames(back->parts[slot]->geometry, c->parts[slot]->geometry), 0);
        EXPECT_EQ(costume_CompareNames(back->parts[slot]->fx, c->parts[slot]->fx), 0);
        EXPECT_STREQ(back->parts[slot]->regionName, c->parts[slot]->regionName);
    }
    EXPECT_EQ(std::memcmp(back->parts[1]->color, c->parts[1]->color, 16), 0);  // four colours
    EXPECT_EQ(back->parts[4]->color[1], costumeColor(4, 5, 6, 0));
    EXPECT_EQ(back->parts[4]->color[2], 0u);  // two colours only
    EXPECT_STREQ(back->parts[1]->bodySetName, "Tights");
    EXPECT_EQ(back->parts[4]->bodySetName, nullptr);
    costume_Destroy(back);
    costume_Destroy(c);
}

TEST_F(CostumeWire, ARefusedCostumeIsLeftAsItWas) {
    Costume* keep = costume_Create(bodyPartCount());
    keep->numParts = 3;
    keep->bodyType = 2;
    costume_SetPartGeometry("GEO_Pants", keep, 0);

    struct Case {
        const char* what;
        std::function<void(Costume*)> change;
        int result;
    };
    const Case cases[] = {
        {"body type 9", [](Costume* c) { c->bodyType = 9; }, 0},
        {"body type 8", [](Costume* c) { c->bodyType = 8; }, 1},
        {"more parts than body parts", [](Costume* c) { c->numParts = 30; }, 1},
    };
    for (const Case& c : cases) {
        Costume* sent = plainCostume();
        c.change(sent);
        pktFree(out);
        out = pktCreate(__FILE__, __LINE__);
        costume_Send(out, sent);
        Costume* target = costume_Clone(keep);
        target->numParts = 3;
        EXPECT_EQ(costume_Receive(received(), target), c.result) << c.what;
        if (c.result) {
            // Never more parts sent than there are body parts.
            EXPECT_EQ(target->numParts, bodyPartCount()) << c.what;
        } else {
            EXPECT_EQ(target->numParts, 3) << c.what;
            EXPECT_EQ(target->bodyType, 2) << c.what;
            EXPECT_STREQ(target->parts[0]->geometry, "GEO_Pants") << c.what;
        }
        costume_Destroy(target);
        costume_Destroy(sent);
    }

    // A part count above the body parts' (which only a broken server sends) and a message cut
    // short are refused alike.
    auto header = [](Packet* p, uint32_t count) {
        costume_ResetHistories();
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 0);
        pktSendBitsPack(p, 6, 1);
        pktSendBits(p, 32, 0);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 3, 0);
        pktSendBits(p, 1, 1);
        for (int i = 0; i < 36; ++i)
            pktSendBits(p, 32, 0);
        for (int i = 0; i < 30; ++i)
            pktSendF32(p, 0.0f);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 4, count);
    };
    const std::function<void(Packet*)> broken[] = {
        [&](Packet* p) { header(p, 7); },
        [&](Packet* p) {
            header(p, 2);
            costume_SendHistoryString(p, "GEO_Pants");
        },
    };
    for (const auto& write : broken) {
        pktFree(out);
        out = pktCreate(__FILE__, __LINE__);
        write(out);
        Costume* target = costume_Clone(keep);
        target->numParts = 3;
        EXPECT_EQ(costume_Receive(received(), target), 0);
        EXPECT_EQ(target->numParts, 3);
        EXPECT_EQ(target->bodyType, 2);
        EXPECT_STREQ(target->parts[0]->geometry, "GEO_Pants");
        costume_Destroy(target);
    }
    costume_Destroy(keep);
}

// A costume's fields, written by hand: no type file, no prefix, the body type, skin colour,
// scales converted, colour set, full format, the 36 masks and 30 scales, the part count.
void costumeHeader(Packet* p, uint32_t bodyType, uint32_t count) {
    pktSendBits(p, 1, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 6, bodyType);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBits(p, 3, 0);
    pktSendBits(p, 1, 1);
    for (int i = 0; i < 36; ++i) pktSendBits(p, 32, 0);
    for (int i = 0; i < 30; ++i) pktSendF32(p, 0.0f);
    pktSendBits(p, 1, 1);
    pktSendBitsPack(p, 4, count);
}

// One part: four names, two colours and the two set names, all sent in full.
void costumePart(Packet* p, const char* geometry, const char* fx) {
    costume_SendHistoryString(p, geometry);
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, fx);
    pktSendBits(p, 1, 0);
    costume_SendHistoryColor(p, 0x11223344);
    costume_SendHistoryColor(p, 0x11223344);
    pktSendBits(p, 1, 0);
    pktSendBits(p, 1, 0);
}

// An empty or unknown name slot is a null name and reading goes on to the costume's last bit:
// here a prefix naming slot 0 of a table without entries, with no body parts, and every other
// bit 0 (the old reader stopped at the name).
TEST_F(CostumeWire, AnUnknownNameSlotIsANullNameAndTheRestIsRead) {
    bodyParts_Clear();
    costumeMenu_Clear();
    costumeMenu_BuildTables();
    ASSERT_EQ(bodyPartCount(), 0);
    int width = 0;
    while ((1u << width) < stashGetMaxSize(costumeMenuTables().partNames)) ++width;
    pktSendBits(out, 1, 0);      // no type file
    pktSendBits(out, 1, 1);      // a prefix
    pktSendBits(out, 1, 0);      // not a reference
    pktSendBits(out, 1, 1);      // a name
    pktSendBits(out, 1, 1);      // by slot number
    pktSendBitsPack(out, width, 0);
    const uint32_t zeros = 6 + 32 + 1 + 3 + 1 + 36 * 32 + 32 + 29 * 6 + 1;
    for (uint32_t i = 0; i < zeros; ++i) pktSendBits(out, 1, 0);
    pktSendBits(out, 8, 0xA5);
    Costume* c = costume_Create(0);
    EXPECT_EQ(costume_Receive(received(), c), 1);
    EXPECT_EQ(c->filePrefix, nullptr);
    EXPECT_EQ(pktGetBits(in, 8), 0xA5u) << "read to the costume's last bit";
    costume_Destroy(c);
}

// A back-reference past the history's entries and a colour slot past the table read as null and
// 0;
// a refused costume (body type 9, or more parts than the client holds) is still read whole.
TEST_F(CostumeWire, EveryCostumeIsReadToItsLastBit) {
    struct Case {
        const char* what;
        uint32_t bodyType, count;
        bool badReference;
        int result;
    };
    const Case cases[] = {
        {"a reference past the history", 1, 2, true, 1},
        {"body type 9", 9, 2, false, 0},
        {"more parts than body parts", 1, uint32_t(bodyPartCount() + 2), false, 0},
        {"more parts than a costume holds", 1, 34, false, 0},
    };
    int colorWidth = 0;
    while ((1u << colorWidth) < stashGetMaxSize(costumeMenuTables().colors)) ++colorWidth;
    for (const Case& c : cases) {
        pktFree(out);
        out = pktCreate(__FILE__, __LINE__);
        costume_ResetHistories();
        costumeHeader(out, c.bodyType, c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            if (c.badReference && i == 1) {
                costume_SendHistoryString(out, "GEO_Pants");  // entries: GEO_Pants, Plain, None
                pktSendBits(out, 1, 1);
                pktSendBits(out, 2, 3);  // entry 3 does not exist
                costume_SendHistoryString(out, "Plain");
                costume_SendHistoryString(out, "None");
                pktSendBits(out, 1, 0);  // two colours
                pktSendBits(out, 1, 0);  // not a reference:
                pktSendBits(out, 1, 1);  // a slot of the colour table past its end
                pktSendBitsPack(out, colorWidth, 1000);
                pktSendBits(out, 1, 0);  // then a new colour in its 32 bits
                pktSendBits(out, 1, 0);
                pktSendBits(out, 32, 0x11223344);
                pktSendBits(out, 1, 0);
                pktSendBits(out, 1, 0);
                continue;
            }
            costumePart(out, "GEO_Pants", "None");
        }
        pktSendBits(out, 8, 0xA5);
        Costume* target = costume_Create(bodyPartCount());
        EXPECT_EQ(costume_Receive(received(), target), c.result) << c.what;
        EXPECT_EQ(pktGetBits(in, 8), 0xA5u) << c.what;
        if (c.badReference) {
            EXPECT_EQ(target->parts[1]->texture1, nullptr) << c.what;
            EXPECT_EQ(target->parts[1]->color[0], 0u) << c.what;
            EXPECT_EQ(target->parts[1]->color[1], 0x11223344u) << c.what;
        }
        costume_Destroy(target);
    }
}

TEST_F(CostumeWire, NpcOverridesRoundTripInTheirFixedLayout) {
    CustomNPCCostume sent{};
    sent.skinColor = costumeColor(1, 2, 3);
    sent.originalNpcName = strdup("Roreduzaro");
    for (int i = 0; i < 2; ++i) {
        auto* entry = static_cast<CustomNPCCostumePart*>(calloc(1, sizeof(CustomNPCCostumePart)));
        entry->region = stringCacheAdd(i ? "Chest" : "Pants");
        entry->color1 = costumeColor(uint8_t(i), 0, 0);
        entry->color2 = costumeColor(0, uint8_t(i), 0);
        eaPush(&sent.parts, entry);
    }
    npcCostume_Send(out, &sent);
    EXPECT_EQ(bits(), 32u + 6 + 2 * 64 + 8 * 6 + 8 * 6);
    CustomNPCCostume back{};
    back.originalNpcName = strdup("stale");
    EXPECT_EQ(npcCostume_Receive(received(), &back), 1);
    EXPECT_EQ(unread(), 0u);
    EXPECT_EQ(back.originalNpcName, nullptr);  // not sent: the defaults apply
    EXPECT_EQ(back.skinColor, sent.skinColor);
    ASSERT_EQ(eaSize(&back.parts), 2);
    EXPECT_STREQ(back.parts[1]->region, "Chest");
    EXPECT_EQ(back.parts[1]->color2, costumeColor(0, 1, 0));
    StructClearFields(ParseCustomNPCCostume, &sent);
    StructClearFields(ParseCustomNPCCostume, &back);
}

}  // namespace
