// Inventions: state names, the target and editing tests, the four requests and what they send,
// the variable ranges from hardened and slotted concepts, the server's update and the wire form.
#include "character/invention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cmddebug.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// Groups are matched to values by position, so their order counts here: Hesta_Focus has Damage
// first and Accuracy second, while Pemi_Edge has Accuracy alone. A Hesta_Focus item made with
// values 0.0 and 0.5 therefore adds nothing to Damage and 0.5 to Accuracy. Reordering the groups
// would change the ranges expected below.
constexpr char kConcepts[] = R"(
Concept
{
	Name Hesta_Focus
	AttribModGroup
	{
		Name Damage
	}
	AttribModGroup
	{
		Name Accuracy
	}
}
Concept
{
	Name Pemi_Edge
	AttribModGroup
	{
		Name Accuracy
	}
}
)";

// At file scope so that the window hook, a lambda without captures, can reach it. It outlives each
// test, so it is cleared in SetUp and again before each check that counts openings.
std::vector<int> g_windowsOpened;

// Gives each test a character with a fresh invention, an entity pointing at that character, a new
// input packet and the two concepts above. Tests set the invention's state and slots directly,
// call the code, then read back what went into the input packet or which windows were opened.
// TearDown also checks that every concept item made during the test was freed.
class Inventions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ParserReadText(kConcepts, ParseConceptDictionary, &g_ConceptDefs));
        concept_FinalizeDefs(&g_ConceptDefs, false);
        concept_Install();
        // A baseline and not an assumed zero: the pool is shared by the process, so leaks are
        // judged by the difference from this count.
        liveBefore = conceptItemsLive();
        savedCmds = commGameCmdServices();
        GameCmdServices cmds = savedCmds;
        // Only the window hook is replaced; the other services stay as they were, because the
        // struct starts as a copy of the saved one.
        cmds.windowOpen = [](int window) { g_windowsOpened.push_back(window); };
        commSetGameCmdServices(cmds);
        g_windowsOpened.clear();
        commNewInputPacket();
        c.invention = invention_Create();
        e.pchar = &c;
    }
    void TearDown() override {
        // Runs before the count below because destroying the invention frees the concepts in its
        // slots. The pointer is null here after a test in which a cancel ended the invention, so
        // the call has to accept null.
        invention_Destroy(c.invention);
        EXPECT_EQ(conceptItemsLive(), liveBefore) << "concept items left behind";
        // Taken by reference so that the character's own entry is cleared and keeps no pointer to
        // a destroyed enhancement.
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        eaDestroy(&c.conceptInv);
        commFreeInputPacket();
        commSetGameCmdServices(savedCmds);
        genericinv_SetServices(GenericInvServices{});
        // Concept items point at their definitions, so the definitions are taken down only now,
        // after the invention and its items are gone. The global is then reset to an empty value
        // for the next test to parse into.
        itemDict_Clear(&g_ConceptDict);
        eaDestroy(&g_ConceptDict.ppDefs);
        StructClearFields(ParseConceptDictionary, &g_ConceptDefs);
        g_ConceptDefs = ConceptDictionary{};
    }
    // Records out of the concept items' pool (none before the first item).
    static int conceptItemsLive() {
        int live = 0;
        // Adds up every pool with this name, so the result is 0 when there is none. A pool may
        // have no name, and that case is turned into an empty string before the comparison.
        mpForEachMemoryPool(
            [](MemoryPool* pool, void* out) {
                if (std::string(mpGetName(pool) ? mpGetName(pool) : "") == "ConceptItem")
                    *static_cast<int*>(out) += mpGetAllocatedCount(pool);
            },
            &live);
        return live;
    }
    // A concept item of the named concept, its values one per attribute-mod group.
    static ConceptItem* makeConcept(const char* name, float v0, float v1 = 0.0f) {
        // The first two values belong to the first two groups of the concept; the rest are zero
        // but still travel with the item on the wire.
        const float values[kConceptAttribModGroupsMax] = {v0, v1, 0.0f, 0.0f};
        // The name must be one from kConcepts, since the lookup result is used without a check.
        ConceptItem* item = conceptItem_Create(concept_GetByName(name)->id, values);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    void slotConcept(int slot, int state, ConceptItem* item) {
        // Writes the slot directly, without a request or an editable state. The item now belongs
        // to the invention, which frees it on init or destroy. Calling this twice for one slot
        // appends a second concept and keeps the first.
        c.invention->slots[slot].state = state;
        eaPush(&c.invention->slots[slot].ppConcepts, item);
    }
    // The packed values written to the input packet since the test began.
    static std::vector<uint32_t> sent() {
        // Reads from a copy, so the input packet itself keeps its cursor and contents.
        Packet* copy = vtrtest::receivedCopy(commInputPacket());
        std::vector<uint32_t> out;
        // There is no count in the packet, so reading goes on to the last bit. This works because
        // the requests write every value, the command included, as Packed(1); a field written
        // another way would be decoded as different numbers.
        while (bsGetCursorBitPosition(&copy->stream) < copy->stream.bitLength)
            out.push_back(pktGetBitsPack(copy, 1));
        pktFree(copy);
        return out;
    }

    Character c{};
    Entity e{};
    BasePower enhancement{};
    GameCmdServices savedCmds;
    int liveBefore = 0;
};

TEST_F(Inventions, StateNamesAndValidity) {
    const char* states[] = {"None", "Starting", "Invent", "Updating", "Finalizing", "Finished"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(invention_StateName(i), states[i]);
        EXPECT_TRUE(invention_StateValid(i));
    }
    // The two values just outside the valid range 0 to 5. Names fall back to a fixed text, so an
    // out-of-range state can still be printed.
    for (int bad : {6, -1}) {
        EXPECT_STREQ(invention_StateName(bad), "<invalid inventionstate>");
        EXPECT_FALSE(invention_StateValid(bad));
    }
    const char* slots[] = {"Empty", "Slotted", "HardenSuccess", "HardenFailure"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(invention_SlotStateName(i), slots[i]);
    EXPECT_STREQ(invention_SlotStateName(4), "<invalid slotstate>");
    EXPECT_FALSE(invention_SlotStateValid(4));

    // A new invention points at no inventory slot; -1 is used because 0 is a real slot.
    EXPECT_EQ(c.invention->inventorySlot, -1);
    EXPECT_EQ(c.invention->state, kInventionState_None);
    // The second argument is subtracted from the first: 2.5 - 4.0 = -1.5.
    EXPECT_FLOAT_EQ(floatDifference(2.5f, 4.0f), -1.5f);
}

TEST_F(Inventions, TargetActiveAndEditableByState) {
    // The only enhancement the character holds, so slot 5 is a real target and slot 6 is not.
    c.boosts[5] = boost_Create(&enhancement, 5, nullptr, 20, 0, nullptr, 0, nullptr, 0);
    // Active needs a target and a state from 1 to 4, and editable narrows that to 1 or 2.
    // Inventing looks at the state alone, 2 or 3, which is why it stays true in the rows where the
    // target is missing.
    const struct {
        int state, slot;
        bool target, active, editable, inventing;
    } cases[] = {
        {1, -1, true, true, true, false},    // starting needs no enhancement yet
        {2, 5, true, true, true, true},
        {2, 6, false, false, false, true},   // an empty inventory slot
        {2, 70, false, false, false, true},  // past the inventory
        {3, -1, true, true, false, true},    // updating: waiting for the server
        {4, 5, true, true, false, false},
        {5, 5, true, false, false, false},
        {0, 5, true, false, false, false},
    };
    for (const auto& k : cases) {
        c.invention->state = k.state;
        c.invention->inventorySlot = k.slot;
        EXPECT_EQ(invention_HasTarget(&c, c.invention), k.target) << k.state << "/" << k.slot;
        EXPECT_EQ(invention_Active(&c), k.active) << k.state << "/" << k.slot;
        EXPECT_EQ(invention_Editable(&c), k.editable) << k.state << "/" << k.slot;
        EXPECT_EQ(invention_IsInventing(c.invention), k.inventing) << k.state;
    }
    // Another invention is judged by its own slot unless the character's is starting.
    Invention other{};
    // The loop left the character's own invention in state 0, so only the slot of the other one
    // decides here: 5 holds an enhancement, 6 does not.
    other.inventorySlot = 5;
    EXPECT_TRUE(invention_HasTarget(&c, &other));
    other.inventorySlot = 6;
    EXPECT_FALSE(invention_HasTarget(&c, &other));
    // The other invention still names the empty slot 6, yet it now has a target, because the
    // character's own state is looked at first.
    c.invention->state = kInventionState_Starting;
    EXPECT_TRUE(invention_HasTarget(&c, &other));
    EXPECT_FALSE(invention_HasTarget(nullptr, &other));
    EXPECT_FALSE(invention_HasTarget(&c, nullptr));
    EXPECT_FALSE(invention_IsInventing(nullptr));
    Character none{};
    EXPECT_FALSE(invention_Active(&none));
}

TEST_F(Inventions, RequestsSendTheirCommandOnlyWhileEditable) {
    c.boosts[5] = boost_Create(&enhancement, 5, nullptr, 20, 0, nullptr, 0, nullptr, 0);
    c.invention->inventorySlot = 5;
    // The entries are null on purpose: a slot request checks the index against the list's size,
    // here 2, and never needs the item itself. Valid indexes are 0 and 1.
    eaPush(&c.conceptInv, nullptr);
    eaPush(&c.conceptInv, nullptr);
    // Each row gives the starting state, the call, the exact values expected in the packet and the
    // state afterwards. An accepted edit moves to 3, updating, which blocks further edits until
    // the server answers; an accepted cancel moves to 4. A refused call must send nothing and
    // leave the state alone. The slot request takes the concept index first but sends the slot
    // first, so (1, 9) goes out as 9, 1.
    const struct {
        const char* what;
        int state;
        void (*op)(Character*);
        std::vector<uint32_t> sent;
        int after;
    } cases[] = {
        {"slot", 2, [](Character* ch) { invention_SlotConcept(ch, 1, 9); },
         {CLIENTINP_INVENT_SLOTCONCEPT, 9, 1}, 3},
        {"slot 10", 2, [](Character* ch) { invention_SlotConcept(ch, 1, 10); }, {}, 2},
        {"index at the size", 1, [](Character* ch) { invention_SlotConcept(ch, 2, 0); }, {}, 1},
        {"negative index", 1, [](Character* ch) { invention_SlotConcept(ch, -1, 0); }, {}, 1},
        {"harden", 1, [](Character* ch) { invention_HardenSlot(ch, 4); },
         {CLIENTINP_INVENT_HARDENSLOT, 4}, 3},
        {"unslot", 2, [](Character* ch) { invention_UnslotSlot(ch, 0); },
         {CLIENTINP_INVENT_UNSLOT, 0}, 3},
        {"cancel", 2, [](Character* ch) { invention_Cancel(ch); }, {CLIENTINP_INVENT_CANCEL}, 4},
        {"harden while updating", 3, [](Character* ch) { invention_HardenSlot(ch, 4); }, {}, 3},
        {"cancel while finalizing", 4, [](Character* ch) { invention_Cancel(ch); }, {}, 4},
    };
    for (const auto& k : cases) {
        // A fresh packet for every row, so that sent() returns only what this row's call wrote.
        commNewInputPacket();
        c.invention->state = k.state;
        k.op(&c);
        EXPECT_EQ(sent(), k.sent) << k.what;
        EXPECT_EQ(c.invention->state, k.after) << k.what;
    }

    // A cancel while starting ends the invention here and tells the server nothing.
    commNewInputPacket();
    c.invention->state = kInventionState_Starting;
    // A concept is put in a slot so that the count below shows the cancel frees the slots'
    // contents along with the invention.
    slotConcept(0, kInventionSlot_Slotted, makeConcept("Pemi_Edge", 1));
    invention_Cancel(&c);
    EXPECT_EQ(c.invention, nullptr);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(conceptItemsLive(), liveBefore);
    // With the invention already gone, and then with no character at all, the calls must simply
    // return.
    invention_Cancel(&c);
    invention_SlotConcept(nullptr, 0, 0);
}

TEST_F(Inventions, VarRangeClampsHardenedThenSlottedValues) {
    PowerVar accuracy{"Accuracy", 0, 0.0f, 1.0f};
    slotConcept(0, kInventionSlot_HardenSuccess, makeConcept("Pemi_Edge", 0.25f));
    slotConcept(1, kInventionSlot_Slotted, makeConcept("Hesta_Focus", 0.0f, 0.5f));  // its second group
    slotConcept(2, kInventionSlot_HardenFailure, makeConcept("Pemi_Edge", 9.0f));  // counts nowhere
    slotConcept(3, kInventionSlot_Slotted, makeConcept("Hesta_Focus", 9.0f));  // Damage only
    float lo = -1, hi = -1;
    // Hardened values give the lower end and slotted ones are added on top: 0 + 0.25 = 0.25, then
    // 0.25 + 0.5 = 0.75. The two 9.0 values must not show up, one because its hardening failed and
    // the other because it belongs to Damage.
    invention_VarRange(c.invention, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 0.25f);
    EXPECT_FLOAT_EQ(hi, 0.75f);

    // Only a slot's first concept counts; a hardened total above Max is Max at both ends.
    eaPush(&c.invention->slots[0].ppConcepts, makeConcept("Pemi_Edge", 5.0f));
    // The hardened total becomes 0.25 + 1.0 = 1.25, which is cut to the maximum of 1.0. The
    // slotted 0.5 is then added and cut to 1.0 again, so both ends meet.
    slotConcept(4, kInventionSlot_HardenSuccess, makeConcept("Pemi_Edge", 1.0f));
    invention_VarRange(c.invention, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    // Below Min the lower end is Min.
    PowerVar damage{"Damage", 1, 10.0f, 20.0f};
    invention_VarRange(c.invention, &damage, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 10.0f);
    // Shows the order of the clamps. No hardened concept has a Damage group, so the lower end
    // rises from 0 to 10 first, and the slotted 0.0 and 9.0 are added to that: 19. Adding before
    // clamping would have given 9, raised to 10.
    EXPECT_FLOAT_EQ(hi, 19.0f);

    invention_VarRange(nullptr, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo + hi, 0.0f);
    // Preset to a nonzero value so that the check shows both outputs are written, not left alone,
    // when the variable is missing.
    lo = hi = 3;
    invention_VarRange(c.invention, nullptr, &lo, &hi);
    EXPECT_FLOAT_EQ(lo + hi, 0.0f);

    // Init empties the slots and frees their concepts.
    invention_Init(c.invention);
    EXPECT_EQ(conceptItemsLive(), liveBefore);
    EXPECT_EQ(c.invention->slots[0].state, kInventionSlot_Empty);
}

TEST_F(Inventions, TheUpdateOpensTheWindowOnlyWhileStarting) {
    // The window opens only when the flag is nonzero and the state is 1. The value 300 shows that
    // any nonzero number counts as set, not just 1.
    const struct {
        uint32_t flag;
        int state;
        bool opens;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 2, false}, {300, 1, true}};
    for (const auto& k : cases) {
        g_windowsOpened.clear();
        c.invention->state = k.state;
        c.invention->inventorySlot = -1;
        Packet* w = pktCreate(__FILE__, __LINE__);
        pktSendBitsPack(w, 1, k.flag);
        // Five bits with an alternating pattern. If the update read one bit too many or too few,
        // the value read back would differ.
        pktSendBits(w, 5, 0x15);  // what follows stays for its own reader
        Packet* r = vtrtest::receivedCopy(w);
        ReceiveInventionUpdate(r, &e);
        EXPECT_EQ(pktGetBits(r, 5), 0x15u) << k.flag;
        EXPECT_EQ(g_windowsOpened, k.opens ? std::vector<int>{kWindowInvent} : std::vector<int>{});
        // Seeds of the fuzz program: updates the reader takes whole.
        if (const char* dir = std::getenv("VTR_INVENTION_SEED_DIR")) {
            std::filesystem::create_directories(dir);
            // The bit length is rounded up to whole bytes, so 1 to 8 bits give one byte. Rows with
            // the same flag share a file name and overwrite it with the same content.
            std::ofstream(std::string(dir) + "/flag_" + std::to_string(k.flag), std::ios::binary)
                .write(reinterpret_cast<const char*>(w->stream.data),
                       std::streamsize((w->stream.bitLength + 7) / 8));
        }
        pktFree(r);
        pktFree(w);
    }
    // A flag cut short reads as set, and opens nothing.
    g_windowsOpened.clear();
    Packet* cut = pktCreate(__FILE__, __LINE__);
    Packet* rc = vtrtest::receivedCopy(cut);
    // The state is still 1 from the last row above, so it is the cut flag and not the state that
    // keeps the window closed.
    ReceiveInventionUpdate(rc, &e);
    EXPECT_TRUE(g_windowsOpened.empty());
    pktFree(rc);
    pktFree(cut);

    // Without a character, or with nothing in it, the flag is still read.
    Entity bare{};
    g_windowsOpened.clear();
    Packet* w = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(w, 1, 1);
    Packet* r = vtrtest::receivedCopy(w);
    ReceiveInventionUpdate(r, &bare);
    // The cursor must reach the end even though there is nobody to apply the flag to; otherwise
    // the next reader of the packet would start on a leftover bit.
    EXPECT_EQ(bsGetCursorBitPosition(&r->stream), w->stream.bitLength);
    EXPECT_TRUE(g_windowsOpened.empty());
    pktFree(r);
    pktFree(w);
}

TEST_F(Inventions, TheWireFormInOrder) {
    // No invention, or state 0: the state alone.
    for (int pass = 0; pass < 2; ++pass) {
        Packet* w = pktCreate(__FILE__, __LINE__);
        invention_Send(w, &c);
        Packet* r = vtrtest::receivedCopy(w);
        EXPECT_EQ(pktGetBitsPack(r, 1), 0u);
        EXPECT_EQ(bsGetCursorBitPosition(&r->stream), w->stream.bitLength);
        pktFree(r);
        pktFree(w);
        invention_Destroy(c.invention);
        // The first pass sends an invention in state 0, the second sends a character with none.
        // Both must give the same single 0, so a receiver cannot tell them apart. The second pass
        // also calls destroy with null.
        c.invention = nullptr;
    }
    c.invention = invention_Create();

    const float vars[4] = {1.5f, -2.0f, 0.0f, 8.25f};
    BoostComponent parts[2] = {{3, nullptr, 1}, {4, nullptr, 0}};
    c.boosts[7] = boost_Create(&enhancement, 7, nullptr, 30, 0, vars, 4, parts, 2);
    ItemDefHeader recipe{77, "Hesta_Recipe"};
    c.invention->state = kInventionState_Invent;
    c.invention->inventorySlot = 7;
    c.invention->recipe = &recipe;
    // Two concepts go into one slot so that the slot's count and the order of its records are both
    // checked.
    slotConcept(2, kInventionSlot_Slotted, makeConcept("Pemi_Edge", 0.5f));
    slotConcept(2, kInventionSlot_Slotted, makeConcept("Pemi_Edge", 2.0f));

    for (bool active : {true, false}) {
        // With no target, the recipe id, variables and components are sent as zeros, but the
        // state, the slot number 8 and the concepts in the slots still go out as they are. The
        // layout stays the same, so a reader needs no separate case.
        if (!active) c.invention->inventorySlot = 8;  // an empty slot: inactive, zeros
        Packet* w = pktCreate(__FILE__, __LINE__);
        invention_Send(w, &c);
        Packet* r = vtrtest::receivedCopy(w);
        EXPECT_EQ(pktGetBitsPack(r, 1), 2u);
        EXPECT_EQ(pktGetBitsPack(r, 1), active ? 77u : 0u);
        EXPECT_EQ(pktGetBitsPack(r, 1), active ? 7u : 8u);
        for (float v : vars) EXPECT_FLOAT_EQ(pktGetF32(r), active ? v : 0.0f);
        // Every component place is sent, used or not, so no count precedes them. Places 0 and 1
        // come from parts and the rest read as zeros.
        for (int i = 0; i < kBoostComponentCount; ++i) {
            EXPECT_EQ(pktGetBitsPack(r, 1), active && i < 2 ? uint32_t(3 + i) : 0u) << i;
            EXPECT_EQ(pktGetBitsPack(r, 1), 0u);  // unnamed: no item id
            EXPECT_EQ(pktGetBitsPack(r, 1), active && i == 0 ? 1u : 0u) << i;
        }
        for (int s = 0; s < kInventionSlots; ++s) {
            EXPECT_EQ(pktGetBitsPack(r, 1), s == 2 ? 1u : 0u) << s;
            const uint32_t n = pktGetBitsPack(r, 1);
            EXPECT_EQ(n, s == 2 ? 2u : 0u) << s;
            for (uint32_t i = 0; i < n; ++i) {
                // The inventory transfer's concept record: Packed(5) id, four F32.
                EXPECT_EQ(pktGetBitsPack(r, 5), uint32_t(concept_GetByName("Pemi_Edge")->id));
                EXPECT_FLOAT_EQ(pktGetF32(r), i ? 2.0f : 0.5f);
                // Pemi_Edge has one group, yet its record still carries four values; stopping
                // after the first would misplace everything behind it.
                for (int k = 1; k < 4; ++k) EXPECT_FLOAT_EQ(pktGetF32(r), 0.0f);
            }
        }
        EXPECT_EQ(bsGetCursorBitPosition(&r->stream), w->stream.bitLength);
        pktFree(r);
        pktFree(w);
    }
}

// Installed: the entity update reads the block, and the developers' invention commands reach
// the player's invention and send the requests as typed.
TEST_F(Inventions, InstalledIntoTheUpdateAndTheDeveloperCommands) {
    // These tables are shared by the whole process, so they are saved here and put back at the end
    // for the tests that follow.
    const EntPartHooks savedParts = entParts();
    const DevCmdServices savedDev = devCmdServices();
    const CharEntityLinks savedLinks = charEntityLinks();
    // Static because the lambda below has no captures and can still name a static local. It is set
    // again on every run, and clearing it later plays the part of having no player.
    static Entity* s_player = nullptr;
    s_player = &e;
    CharEntityLinks links = savedLinks;
    links.controlledPlayer = [] { return s_player; };
    links.character = [](Entity* ent) { return ent->pchar; };
    charSetEntityLinks(links);
    invention_Install();

    EXPECT_EQ(entParts().receiveInventionUpdate, &ReceiveInventionUpdate);
    const DevCmdServices& dev = devCmdServices();
    ASSERT_TRUE(dev.hasCharacter && dev.inventing && dev.inventSlot && dev.conceptCount &&
                dev.sendInvent);
    EXPECT_TRUE(dev.hasCharacter());
    eaPush(&c.conceptInv, nullptr);
    EXPECT_EQ(dev.conceptCount(), 1);
    c.invention->state = kInventionState_Invent;
    EXPECT_TRUE(dev.inventing());
    slotConcept(3, kInventionSlot_Slotted, makeConcept("Pemi_Edge", 1.0f));
    DevInventSlot slot{};
    ASSERT_TRUE(dev.inventSlot(3, &slot));
    EXPECT_EQ(slot.state, kInventionSlot_Slotted);
    EXPECT_STREQ(slot.stateName, "Slotted");
    EXPECT_FALSE(dev.inventSlot(10, &slot));

    // The developer route sends what was typed without the checks of the normal requests. The list
    // holds one concept, so index 1 would be refused by invention_SlotConcept, yet it is sent
    // here, and the state is not reset between rows. A request number outside 412 to 416, such as
    // 417, sends nothing.
    const struct {
        int request, a, b;
        std::vector<uint32_t> sent;
    } cases[] = {
        {412, 1, 9, {CLIENTINP_INVENT_SLOTCONCEPT, 9, 1}},  // concept index, slot: slot first
        {413, 4, 0, {CLIENTINP_INVENT_UNSLOT, 4}},
        {414, 2, 0, {CLIENTINP_INVENT_HARDENSLOT, 2}},
        {415, 0, 0, {CLIENTINP_INVENT_FINALIZE}},
        {416, 0, 0, {CLIENTINP_INVENT_CANCEL}},
        {417, 0, 0, {}},
    };
    for (const auto& k : cases) {
        commNewInputPacket();
        dev.sendInvent(k.request, k.a, k.b);
        EXPECT_EQ(sent(), k.sent) << k.request;
    }

    // The queries look the player up at each call, so they must answer false or 0 once there is
    // none.
    s_player = nullptr;
    EXPECT_FALSE(dev.hasCharacter());
    EXPECT_FALSE(dev.inventing());
    EXPECT_EQ(dev.conceptCount(), 0);
    charSetEntityLinks(savedLinks);
    devCmdSetServices(savedDev);
    entSetPartHooks(savedParts);
}

}  // namespace
