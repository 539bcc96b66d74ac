// The supergroup costume: which parts get rows and ring sets, the rings a colour offers, a part's
// weapon stance and its sequencer bits, and the screen's start, Accept and Cancel on the wire.
#include <gtest/gtest.h>

#include "editorfixture.h"
#include "tailorsent.h"

#include <string>
#include <vector>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "charcreate/sgcostume.h"
#include "charcreate/tailor.h"
#include "character/defsets.h"
#include "core/stringcache.h"
#include "costume/costumesg.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using editortest::EditorFixture;

// Builds a part from the five names the row rules are tested with; p{} leaves the rest zero, so
// nothing else can influence a case.
CostumePart makePart(const char* geometry, const char* tex1, const char* tex2, const char* region, const char* bodySet) {
    CostumePart p{};
    p.geometry = geometry;
    p.texture1 = tex1;
    p.texture2 = tex2;
    p.regionName = region;
    p.bodySetName = bodySet;
    return p;
}

TEST(SgPanel, RowsFollowTheCapeAndSkinRules) {
    struct Case {
        const char* what;
        CostumePart part;
        int rows;
        bool second;
    } cases[] = {
        {"a cape", makePart("Cape_01", "cloth", "lining", "Capes", "Cape"), 2, true},
        {"wings", makePart("Wings_01", "feathers", "tips", "Capes", "Wings"), 1, true},
        {"a trench coat", makePart("Coat_01", "wool", "inside", "Upper Body", "Trench Coat"), 2, true},
        {"a cape without a second texture", makePart("Cape_01", "cloth", "None", "Capes", "Cape"), 1, true},
        {"a skin texture", makePart("Arms_01", "Arms_Skin_01", "none", "Upper Body", "Tights"), 1, false},
        {"nothing worn", makePart("none", "cloth", "None", "Head", "Hats"), 0, true},
        {"only a second texture", makePart("none", "none", "emblem", "Upper Body", "Tights"), 1, true},
    };
    // Without geometry the first texture does not count, but a second texture still gives a row:
    // "nothing worn" has cloth as its first texture and gets 0 rows, while emblem alone gets 1.
    // The word none is matched in either spelling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Costume* costume = costume_Create(1);
        *costume->parts[0] = c.part;
        const std::vector<SgPanelRow> rows = sgPanelRows(costume);
        ASSERT_EQ(int(rows.size()), c.rows);
        if (c.rows) {
            EXPECT_EQ(rows[0].secondColour, c.second);
        }
        if (c.rows == 2) {
            EXPECT_TRUE(rows[1].inside);
        }
        *costume->parts[0] = CostumePart{};
        // The part was blanked just before, so costume_Destroy does not meet the pointers to this
        // table's strings.
        costume_Destroy(costume);
    }
}

TEST(SgPanel, EqualSupergroupColoursGiveTwoRings) {
    CostumePart p{};
    p.words[0] = 0xFF0000FFu;
    uint32_t rings[3];
    // The rings are the part's own colour followed by the supergroup's two, with an equal pair
    // merged: own, green, green gives 2, and own, green and another gives 3. Colour number 1 reads
    // words[0], so the numbers start at 1, and 5 offers no rings.
    EXPECT_EQ(sgRingColours(&p, 1, 0xFF00FF00u, 0xFF00FF00u, rings), 2);
    EXPECT_EQ(rings[0], 0xFF0000FFu) << "the colour at the session's start";
    EXPECT_EQ(sgRingColours(&p, 1, 0xFF00FF00u, 0xFFFF0000u, rings), 3);
    EXPECT_EQ(rings[2], 0xFFFF0000u);
    EXPECT_EQ(sgRingColours(&p, 5, 0, 1, rings), 0);
}

class SgStance : public ::testing::Test {
protected:
    void SetUp() override {
        // The parsed fields are released before the struct is overwritten; the other way round
        // their pointers would be lost. The list is global, so TearDown does the same.
        StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
        g_CostumeWeaponStances = CostumeWeaponStances{};
        // The first and third lines name the same weapon in different case with different stances,
        // which lets the tests show that the earlier entry wins.
        ASSERT_TRUE(ParserReadText("Weapon Blade_Long Katana\nWeapon Pistol RightHand\nWeapon BLADE_LONG Rifle\n",
                                   ParseCostumeWeaponStances, &g_CostumeWeaponStances));
    }
    void TearDown() override {
        StructClearFields(ParseCostumeWeaponStances, &g_CostumeWeaponStances);
        g_CostumeWeaponStances = CostumeWeaponStances{};
    }
};

TEST_F(SgStance, APartsStanceComesFromItsWeaponOrTheCombatAura) {
    struct Case {
        const char* display;
        const char* fx;
        const char* bodySet;
        int code;
    } cases[] = {
        {"Sword", "WEAPONS/blade_long/Sword_01.fx", "Blades", 0x480 | 0xD},  // any case, the first match
        {"Gun", "WEAPONS\\Pistol\\Gun.fx", "Guns", 0x020 | 0xD},             // a backslash splits too
        {"Staff", "WEAPONS/Staff/Staff.fx", "Staves", 3},                     // not in the list
        {nullptr, "WEAPONS/Pistol/Gun.fx", "Guns", 3},                        // no display name
        {"P3636920680", nullptr, "combat aura", 5},
        {"P3636920680", nullptr, "Auras", 3},
        {"P3636920681", nullptr, "Combat Aura", 3},
    };
    // The weapon name is the folder between the first and second separator of the fx path.
    // WEAPONS/blade_long/Sword_01.fx gives blade_long, which finds the Katana entry and so 0x480 |
    // 0xD = 0x48D. A part that matches nothing gets the standing code 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx ? c.fx : c.display);
        CostumePart p{};
        p.displayName = c.display;
        p.fx = c.fx;
        p.bodySetName = c.bodySet;
        EXPECT_EQ(sgStanceOfPart(&p), c.code);
    }
}

TEST_F(SgStance, TheFixedBitsOfAStanceCode) {
    EXPECT_EQ(sgStanceStates(3), (std::vector<int>{11, 47}));
    // The vectors are compared whole, so the order in which the states are listed is part of what
    // is checked, not just which ones are there.
    EXPECT_EQ(sgStanceStates(0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x4),
              (std::vector<int>{20, 89, 84, 88, 85, 86, 87}));
    const int weapon = seqGetStateNumberFromName("WEAPON");
    const std::vector<int> katana = sgStanceStates(0x480 | 0xD);
    // The lookup by name gives a negative number when the state is not known, and this check is
    // then skipped. The next one uses a fixed number and needs no lookup.
    if (weapon >= 0) {
        EXPECT_NE(std::find(katana.begin(), katana.end(), weapon), katana.end());
    }
    EXPECT_NE(std::find(katana.begin(), katana.end(), 85), katana.end()) << "LEFTHAND";
}

TEST_F(SgStance, AddingACodeKeepsTheBitsThePreviewHoldsAndSettingClearsThem) {
    Entity e{};
    SeqInst seq{};
    e.seq = &seq;
    seqSetState(seq.state, 300);
    previewAddStanceBits(&e, 3);
    EXPECT_TRUE(seqGetState(seq.state, 300));
    EXPECT_TRUE(seqGetState(seq.state, 11));
    EXPECT_TRUE(seqGetState(seq.state, 47));
    // Unlike previewAddStanceBits, this clears the state first: 300, which was set by hand and
    // survived the add, is gone, and 11 is set again.
    previewStanceBits(&e, 3);
    EXPECT_FALSE(seqGetState(seq.state, 300));
    EXPECT_TRUE(seqGetState(seq.state, 11));
    // A null entity must be accepted; the test passes if the call simply returns.
    previewAddStanceBits(nullptr, 3);
}

// Runs the screen against a local supergroup and an empty input packet, so the commands read back
// are the ones this test caused. The mode switch is replaced by a counter, which shows that Cancel
// asked for the registration.
class SgScreen : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        tailorResetForTests();
        sgCostumeResetForTests();
        commNewInputPacket();
        sg_ = Supergroup{};
        sg_.colours[0] = 0x112233FFu;
        sg_.colours[1] = 0x556677FFu;
        me->supergroup = &sg_;
        costumeMenuFollowBodyType(me, true);
        menu(MENU_SUPERCOSTUME);
        reopened() = 0;
        saved_ = commGameCmdServices();
        GameCmdServices g = saved_;
        g.supergroupModeSwitch = [] { ++reopened(); };
        commSetGameCmdServices(g);
    }
    void TearDown() override {
        // A test that stopped early may leave the session open. It is ended first, while the
        // player still has the supergroup and the costumes the session works with.
        if (tailorSessionActive()) tailorSessionEnd(true);
        commSetGameCmdServices(saved_);
        // sg_ belongs to the fixture object, so the player must not keep pointing at it after the
        // test.
        me->supergroup = nullptr;
        tailorResetForTests();
        sgCostumeResetForTests();
        commNewInputPacket();
        EditorFixture::TearDown();
    }
    static int& reopened() {
        static int n = 0;
        return n;
    }
    static std::vector<std::string> sent() { return tailortest::sentCommands(); }
    Supergroup sg_{};
    GameCmdServices saved_{};
};

TEST_F(SgScreen, AllOwnColoursAreSentAsSixWordsOfOwnCodes) {
    me->pl->hideEmblem = 1;
    tailorSessionStart(true);
    ASSERT_NE(tailorSession().sgVariant, nullptr);
    EXPECT_EQ(me->costume, tailorSession().sgVariant);
    EXPECT_EQ(tailorSession().stance, kSgStanceStanding);
    // Starting the session sends the hide-emblem flag. Reading the commands also takes them out,
    // which is why the next check sees the Accept command alone.
    EXPECT_EQ(sent(), (std::vector<std::string>{"75 1"}));
    sgCostumeAccept();
    // A colour code takes two bits and 1 means the part's own colour, so a word full of ones reads
    // 01 01 01 and so on, which is 55555555 in hex.
    EXPECT_EQ(sent(), (std::vector<std::string>{"73 1 55555555 55555555 55555555 55555555 55555555 55555555 1"}));
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(me->costume, costume);
}

TEST_F(SgScreen, APartFollowingTheFirstSupergroupColourIsCodedTwo) {
    tailorSessionStart(true);
    sent();
    Costume* variant = tailorSession().sgVariant;
    uint32_t sg1 = 0, sg2 = 0;
    ASSERT_TRUE(costume_SgColors(me, &sg1, &sg2));
    // The colour comes from costume_SgColors and not from sg_.colours, so that it equals the value
    // the encoder compares with. It is written straight into the variant, so the row is then
    // encoded by hand.
    variant->parts[0]->color[0] = sg1;
    sgEncodeRow(me, variant, tailorSession().sgRows[1]);
    sgCostumeAccept();
    const std::vector<std::string> got = sent();
    ASSERT_EQ(got.size(), 1u);
    // Slot 0 sits in the lowest two bits. Eleven codes of 1 would be 00155555; a 2 in slot 0 turns
    // the last digit from 0101 into 0110, which is 6. The bits above the eleventh part are 0.
    EXPECT_EQ(got[0].substr(0, 13), "73 1 00155556") << "slot 0's first colour: code 2 (eleven parts)";
}

TEST_F(SgScreen, CancelEndsTheSessionAndOpensTheRegistrationAgain) {
    tailorSessionStart(true);
    sgCostumeCancel();
    EXPECT_FALSE(tailorSessionActive());
    EXPECT_EQ(me->costume, costume);
    EXPECT_EQ(reopened(), 1);
    // Accept's command 73 must be absent: a cancelled session sends no colours.
    EXPECT_TRUE(sent().size() == 1) << "only the start's hide-emblem bit";
}

TEST_F(SgScreen, TheHideEmblemBoxFlipsTheFlagAndSendsIt) {
    sgHideEmblemToggle();
    EXPECT_EQ(me->pl->hideEmblem, 1);
    sgHideEmblemToggle();
    EXPECT_EQ(me->pl->hideEmblem, 0);
    // No session is open here, so the toggle sends its command by itself, once per flip and with
    // the new value.
    EXPECT_EQ(sent(), (std::vector<std::string>{"75 1", "75 0"}));
}

}  // namespace
