// Attribute descriptions: keys from the file, the modifier's key, labels, the entity update's
// description block (full lists with merged sources, changed values) and the combat monitor.
#include "character/attribdesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// Covers the ways a description gets its key, which is type number x 460 + offset. Known attribute
// names supply the offset; Roreduzaro is not one, so it gives its code through Key. The lower-case
// endurance checks matching without case, and the two Cur Absorb entries share key 84 to show
// which one the index keeps. Tests address entries by position, so reordering them breaks at().
constexpr const char* kFile = R"(
AttribCategory Vitals
{
	Attrib HitPoints
	{
		DisplayName AttrVeraviriHp
		Type Max
		Style Integer
	}
	Attrib endurance
	{
		Type Mod
	}
	Attrib Roreduzaro
	{
		Type Special
		Key 486
	}
	Attrib Absorb
	{
		Type Cur
		ShowBase 1
	}
}
AttribCategory Senses
{
	Attrib Absorb
	{
		Type Cur
		Tooltip AttrLater
	}
}
)";

// Stands in for the power wire form: a 1-bit flag, then 8 bits picking a fixed record.
BasePower g_powers[2];
// Must take exactly the bits that writeContribution sends for a power, or everything after it is
// misread. The mask keeps any 8-bit value within the two records.
const BasePower* readPower(Packet* packet, Entity*) {
    return pktGetBits(packet, 1) ? &g_powers[pktGetBits(packet, 8) & 1] : nullptr;
}

// A negative power means none is sent. The name and id matter only for kinds 2 and 3, and value is
// what arrives as fMag.
struct Contribution {
    int key, power, kind;
    const char* name;
    int id;
    float second, value;
};

// The order and width of the fields are the wire format that receiveAttribDescription reads. The
// leading 1 bit says that another contribution follows, so a caller must end the list with a
// single 0 bit.
void writeContribution(Packet* p, const Contribution& c) {
    pktSendBits(p, 1, 1);
    pktSendBitsPack(p, 10, uint32_t(c.key));
    pktSendBits(p, 1, c.power >= 0);
    if (c.power >= 0) pktSendBits(p, 8, uint32_t(c.power));
    pktSendBits(p, 2, uint32_t(c.kind));
    // The reader expects a name and id for these two kinds only; sending them for another would
    // shift all later fields.
    if (c.kind == 2 || c.kind == 3) {
        pktSendString(p, c.name);
        pktSendBitsPack(p, 20, uint32_t(c.id));
    }
    pktSendF32(p, c.second);
    pktSendF32(p, c.value);
}

class AttribDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ParserReadText(kFile, ParseAttribCategoryList, &g_AttribCategoryList));
        // Offsets come first, because the index is built from keys that need them.
        attribdesc_FillOffsets(&g_AttribCategoryList);
        attribdesc_BuildIndex(&g_AttribCategoryList);
        attribdesc_InitNames();
        CharServices s{};
        s.basePowerReceive = readPower;
        // A lambda without captures cannot reach the fixture object, hence the static counter,
        // which must be zeroed for each test.
        s.openCombatNumbersWindow = [] { ++s_opened; };
        charSetServices(s);
        s_opened = 0;
    }
    void TearDown() override {
        // The index refers to the descriptions, so it is cleared before their fields are freed.
        attribdesc_Clear(&g_AttribCategoryList);
        StructClearFields(ParseAttribCategoryList, &g_AttribCategoryList);
        charSetServices(CharServices{});
    }
    AttribDescription* at(int cat, int i) {
        return g_AttribCategoryList.ppCategories[cat]->ppAttrib[i];
    }
    // The full-list header and every description's value (file order reversed, as read).
    void writeFullList(Packet* p, bool open) {
        pktSendBits(p, 1, open);
        // 1 announces a full list; the changed-values test sends 0 here.
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);  // no described entity
        // No count or key is sent: the reader walks its own loaded list, so values land correctly
        // only if this loop covers the same descriptions in the same order. The bound of 1 fits
        // the two categories of kFile.
        for (int c = 1; c >= 0; --c)
            for (int d = eaSize(&g_AttribCategoryList.ppCategories[c]->ppAttrib) - 1; d >= 0; --d) {
                // Gives each description its own value: second in Vitals gets 1, first in Senses
                // gets 10.
                pktSendF32(p, 10.f * c + d);
                pktSendBits(p, 2, uint32_t(d & 3));
            }
    }
    static inline int s_opened = 0;
};

TEST_F(AttribDescriptions, KeysFromNamesAndTheIndexKeepsTheLaterOne) {
    EXPECT_EQ(attribdesc_Key(at(0, 0)), 1460);         // Max HitPoints: 3 x 460 + 80
    EXPECT_EQ(attribdesc_Key(at(0, 1)), 4 * 460 + 88);  // name matched without case
    EXPECT_EQ(attribdesc_Key(at(0, 2)), 6 * 460 + 486);
    EXPECT_EQ(at(0, 0)->eStyle, 9);
    EXPECT_EQ(at(0, 3)->bShowBase, 1);
    EXPECT_EQ(attribdesc_FindByKey(1460), at(0, 0));
    EXPECT_EQ(attribdesc_FindByKey(84), at(1, 0));  // two Cur Absorb: the later one
    EXPECT_EQ(attribdesc_FindByKey(85), nullptr);

    AttribModTemplate mod{};
    // A Current modifier on 88 has no key 88 to use, so it falls back to the Mod description, 4 x
    // 460 + 88 = 1928. Maximum on 80 gives 3 x 460 + 80 = 1460. Strength and Absolute have no
    // fallback here and give -1.
    const struct {
        int attrib;
        ModAspect aspect;
        int key;
    } cases[] = {
        {88, kModAspect_Current, 1928},  // no Cur description: the Mod one
        {84, kModAspect_Current, 84},
        {80, kModAspect_Maximum, 1460},
        {80, kModAspect_Strength, -1},  // no such description
        {80, kModAspect_Absolute, -1},
        {486, kModAspect_Current, -1},  // a special code
    };
    for (const auto& c : cases) {
        mod.offAttrib = c.attrib;
        mod.offAspect = c.aspect;
        EXPECT_EQ(attribdesc_KeyForAttribMod(&mod), c.key) << c.attrib << " " << c.aspect;
    }
}

TEST_F(AttribDescriptions, Labels) {
    // The cases sit on the edges of the named ranges: 364 has a name and 368 does not, 459 has
    // none while 460 does, and 503 is named but 504 is not. Negative codes are also Unknown.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "DamageType[0]"}, {84, "Absorb"}, {364, "EnduranceDiscount"}, {368, "Unknown"},
        {459, "Unknown"},     {460, "(translucency)"}, {468, "Unknown"}, {486, "VisionPhase"},
        {501, "Unknown"},     {503, "ParkourRun"},     {504, "Unknown"}, {-4, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_STREQ(attribName(c.code), c.name) << c.code;
    const char* first = attribNameKey(80);
    EXPECT_STREQ(first, "AttrHitPoints");
    // These four calls fill the other buffers, so first still holds its text; the fifth call below
    // reuses its buffer. A caller that keeps a name longer must copy it.
    for (int i = 0; i < 4; ++i) attribNameKey(84);
    EXPECT_STREQ(first, "AttrHitPoints");  // five buffers rotate
    attribNameKey(84);
    EXPECT_STREQ(first, "AttrAbsorb");
}

TEST_F(AttribDescriptions, FullListReadsValuesAndMergesOnlyIdentifiedSources) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    // Passing true asks for the window, which is why s_opened becomes 1.
    writeFullList(out, true);
    writeContribution(out, {1460, 0, 0, nullptr, 0, 1.f, 2.f});
    writeContribution(out, {1460, 0, 0, nullptr, 0, 1.f, 3.f});  // kind 0: never merges
    writeContribution(out, {1460, 1, 2, "Veraviri", 77, 0.f, 4.f});
    writeContribution(out, {1460, 1, 2, "Veraviri", 77, 0.f, 5.f});  // merges: 9
    writeContribution(out, {1460, 1, 3, "Veraviri", 77, 0.f, 1.f});  // another kind
    writeContribution(out, {1460, 0, 2, "Veraviri", 77, 0.f, 1.f});  // another power
    writeContribution(out, {999, 0, 2, "Veraviri", 5, 0.f, 1.f});    // no such key: dropped
    pktSendBits(out, 1, 0);
    Packet* in = vtrtest::receivedCopy(out);
    receiveAttribDescription(nullptr, in);
    EXPECT_EQ(s_opened, 1);
    EXPECT_FLOAT_EQ(at(0, 1)->fVal, 1.f);
    EXPECT_EQ(at(0, 1)->iState, 1);
    EXPECT_FLOAT_EQ(at(1, 0)->fVal, 10.f);
    AttribContribution** list = at(0, 0)->ppContributers;
    // Seven were sent; one merged into an earlier entry and one had an unknown key, which leaves
    // five.
    ASSERT_EQ(eaSize(&list), 5);
    EXPECT_FLOAT_EQ(list[0]->fMag, 2.f);
    EXPECT_EQ(list[0]->pchSourceName, nullptr);
    // The first two stay apart as entries 0 and 1, so the merged source is entry 2, with 4 + 5 =
    // 9.
    EXPECT_FLOAT_EQ(list[2]->fMag, 9.f);
    EXPECT_STREQ(list[2]->pchSourceName, "Veraviri");
    EXPECT_EQ(list[2]->ppowSource, &g_powers[1]);
    EXPECT_EQ(list[2]->iSourceId, 77);
    pktFree(in);
    pktFree(out);

    // The next full list empties the sources.
    out = pktCreate(__FILE__, __LINE__);
    writeFullList(out, false);
    pktSendBits(out, 1, 0);
    in = vtrtest::receivedCopy(out);
    receiveAttribDescription(nullptr, in);
    EXPECT_EQ(s_opened, 1);
    EXPECT_EQ(eaSize(&at(0, 0)->ppContributers), 0);
    pktFree(in);
    pktFree(out);
}

TEST_F(AttribDescriptions, ChangedValuesStoreKnownKeysAndReportTheRest) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 1, 0);
    // The second 0 selects the changed-values form, in which each slot carries its own key.
    pktSendBits(out, 1, 0);
    // Each of the eleven slots starts with a presence bit, even when empty. Slots 3, 7 and 10 are
    // filled, with values 43, 47 and 50.
    for (int slot = 0; slot < 11; ++slot) {
        const int key = slot == 3 ? 1460 : slot == 7 ? 1234 : slot == 10 ? 1928 : -1;
        pktSendBits(out, 1, key >= 0);
        if (key < 0) continue;
        pktSendBits(out, 32, uint32_t(key));
        pktSendF32(out, 40.f + slot);
        pktSendBits(out, 2, 2);
    }
    Packet* in = vtrtest::receivedCopy(out);
    // Must exist before the receive call so that the report for key 1234 is caught.
    vtrtest::ErrorCapture errors;
    receiveAttribDescription(nullptr, in);
    EXPECT_FLOAT_EQ(at(0, 0)->fVal, 43.f);
    // This also shows that the value and state of unknown key 1234 in slot 7 were read off the
    // packet; otherwise slot 10 would be out of step.
    EXPECT_FLOAT_EQ(at(0, 1)->fVal, 50.f);  // the last slot is read too
    EXPECT_EQ(at(0, 1)->iState, 2);
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_NE(errors.texts()[0].find("keyID(1234) CombatStat(7)"), std::string::npos);
    pktFree(in);
    pktFree(out);
}

TEST_F(AttribDescriptions, CombatMonitorListRoundTrips) {
    CombatMonitorStat sent[kCombatMonitorCount]{};
    sent[0] = {1460, 3};
    sent[4] = {1928, 0};
    sent[9] = {0, 15};
    Packet* out = pktCreate(__FILE__, __LINE__);
    attribdesc_Send(sent, out);
    Packet* in = vtrtest::receivedCopy(out);
    CombatMonitorStat got[kCombatMonitorCount];
    // Unused slots are sent as zeros, so a zeroed target would hide a field the reader never
    // wrote; 0xff bytes make it show.
    std::memset(got, 0xff, sizeof got);
    receiveCombatMonitorStats(got, in);
    for (int i = 0; i < kCombatMonitorCount; ++i) {
        EXPECT_EQ(got[i].iKey, sent[i].iKey) << i;
        EXPECT_EQ(got[i].iOrder, sent[i].iOrder) << i;
    }
    pktFree(in);
    pktFree(out);
}

// The cache holds the offsets filled when it was made; the load indexes them.
class AttribDescriptionLoad : public vtrtest::GameFolder {
protected:
    void TearDown() override {
        attribdesc_Clear(&g_AttribCategoryList);
        StructClearFields(ParseAttribCategoryList, &g_AttribCategoryList);
        GameFolder::TearDown();
    }
};

TEST_F(AttribDescriptionLoad, TheCacheLoadsAndIsIndexed) {
    // Built in a local list and freed after writing, so what the test finds in the global list
    // came from the cache file.
    AttribCategoryList made{};
    ASSERT_TRUE(ParserReadText(kFile, ParseAttribCategoryList, &made));
    attribdesc_FillOffsets(&made);
    std::filesystem::create_directories(dir.file("data/bin"));
    const std::string path = "/" + dir.file("data/bin/attrib_descriptions.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), ParseAttribCategoryList, &made,
                                      nullptr, 0));
    StructClearFields(ParseAttribCategoryList, &made);
    // The cache file has to be in place before the folder is started and the load runs.
    start();
    ASSERT_TRUE(load_AttribDescriptions());
    ASSERT_NE(attribdesc_FindByKey(1460), nullptr);
    EXPECT_STREQ(attribdesc_FindByKey(1460)->pchDisplayName, "AttrVeraviriHp");
    EXPECT_NE(attribdesc_FindByKey(6 * 460 + 486), nullptr);
    EXPECT_STREQ(attribName(80), "HitPoints");
}

// A cache may hold any type and offset: a description whose key no int holds gets none, is left
// out of the index with a report, and the others are indexed as before.
TEST_F(AttribDescriptionLoad, ADescriptionWhoseKeyNoIntHoldsIsLeftOut) {
    AttribCategoryList made{};
    ASSERT_TRUE(ParserReadText(kFile, ParseAttribCategoryList, &made));
    attribdesc_FillOffsets(&made);
    AttribDescription* far = made.ppCategories[0]->ppAttrib[2];  // the special Roreduzaro
    // Set after the offsets are filled, so the fill cannot replace it. The key would be 6 x 460 +
    // 2147483000 = 2147485760, above the largest int, 2147483647.
    far->iOffset = 2147483000;
    std::filesystem::create_directories(dir.file("data/bin"));
    const std::string path = "/" + dir.file("data/bin/attrib_descriptions.bin");
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), ParseAttribCategoryList, &made, nullptr, 0));
    StructClearFields(ParseAttribCategoryList, &made);
    start();
    vtrtest::ErrorCapture errors;
    ASSERT_TRUE(load_AttribDescriptions());
    EXPECT_TRUE(errors.saw("Attrib description Roreduzaro: type 6 and offset 2147483000 make no key"));
    const AttribDescription* loaded = g_AttribCategoryList.ppCategories[0]->ppAttrib[2];
    EXPECT_EQ(attribdesc_Key(loaded), -1);
    // -1 marks a description without a key, so looking it up must not find that description.
    EXPECT_EQ(attribdesc_FindByKey(-1), nullptr);
    ASSERT_NE(attribdesc_FindByKey(1460), nullptr);
    EXPECT_STREQ(attribdesc_FindByKey(1460)->pchDisplayName, "AttrVeraviriHp");
}

}  // namespace
