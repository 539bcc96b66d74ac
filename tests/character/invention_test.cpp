// Inventions: state names, the target and editing tests, the four requests and what they send,
// the variable ranges from hardened and slotted concepts, the server's update and the wire form.
#include "character/invention.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

// A concept item of the tests: one attribute-mod group by name and its value, and an id.
struct FakeConcept {
    int id;
    const char* group;
    float value;
};
ConceptItem* fakeConcept(int id, const char* group, float value) {
    return reinterpret_cast<ConceptItem*>(new FakeConcept{id, group, value});
}
int g_conceptsLive = 0;
std::vector<int> g_windowsOpened;

class Inventions : public ::testing::Test {
protected:
    void SetUp() override {
        GenericInvServices inv;
        inv.conceptItemDestroy = [](ConceptItem* item) {
            delete reinterpret_cast<FakeConcept*>(item);
            --g_conceptsLive;
        };
        genericinv_SetServices(inv);
        InventionConceptLinks links;
        links.value = [](const ConceptItem* item, const char* name, float* out) {
            const auto* f = reinterpret_cast<const FakeConcept*>(item);
            if (!f->group || std::string(f->group) != name) return false;
            *out = f->value;
            return true;
        };
        links.send = [](Packet* packet, const ConceptItem* item) {
            const auto* f = reinterpret_cast<const FakeConcept*>(item);
            pktSendBitsPack(packet, 1, uint32_t(f->id));
            for (int k = 0; k < 4; ++k) pktSendF32(packet, f->value + float(k));
        };
        invention_SetConceptLinks(links);
        savedCmds = commGameCmdServices();
        GameCmdServices cmds = savedCmds;
        cmds.windowOpen = [](int window) { g_windowsOpened.push_back(window); };
        commSetGameCmdServices(cmds);
        g_windowsOpened.clear();
        g_conceptsLive = 0;
        commNewInputPacket();
        c.invention = invention_Create();
        e.pchar = &c;
    }
    void TearDown() override {
        invention_Destroy(c.invention);
        EXPECT_EQ(g_conceptsLive, 0) << "concept items left behind";
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        eaDestroy(&c.conceptInv);
        commFreeInputPacket();
        commSetGameCmdServices(savedCmds);
        invention_SetConceptLinks(InventionConceptLinks{});
        genericinv_SetServices(GenericInvServices{});
    }
    void slotConcept(int slot, int state, ConceptItem* item) {
        c.invention->slots[slot].state = state;
        eaPush(&c.invention->slots[slot].ppConcepts, item);
        ++g_conceptsLive;
    }
    // The packed values written to the input packet since the test began.
    static std::vector<uint32_t> sent() {
        Packet* copy = vtrtest::receivedCopy(commInputPacket());
        std::vector<uint32_t> out;
        while (bsGetCursorBitPosition(&copy->stream) < copy->stream.bitLength)
            out.push_back(pktGetBitsPack(copy, 1));
        pktFree(copy);
        return out;
    }

    Character c{};
    Entity e{};
    BasePower enhancement{};
    GameCmdServices savedCmds;
};

TEST_F(Inventions, StateNamesAndValidity) {
    const char* states[] = {"None", "Starting", "Invent", "Updating", "Finalizing", "Finished"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(invention_StateName(i), states[i]);
        EXPECT_TRUE(invention_StateValid(i));
    }
    for (int bad : {6, -1}) {
        EXPECT_STREQ(invention_StateName(bad), "<invalid inventionstate>");
        EXPECT_FALSE(invention_StateValid(bad));
    }
    const char* slots[] = {"Empty", "Slotted", "HardenSuccess", "HardenFailure"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(invention_SlotStateName(i), slots[i]);
    EXPECT_STREQ(invention_SlotStateName(4), "<invalid slotstate>");
    EXPECT_FALSE(invention_SlotStateValid(4));

    EXPECT_EQ(c.invention->inventorySlot, -1);
    EXPECT_EQ(c.invention->state, kInventionState_None);
    EXPECT_FLOAT_EQ(floatDifference(2.5f, 4.0f), -1.5f);
}

TEST_F(Inventions, TargetActiveAndEditableByState) {
    c.boosts[5] = boost_Create(&enhancement, 5, nullptr, 20, 0, nullptr, 0, nullptr, 0);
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
    other.inventorySlot = 5;
    EXPECT_TRUE(invention_HasTarget(&c, &other));
    other.inventorySlot = 6;
    EXPECT_FALSE(invention_HasTarget(&c, &other));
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
    eaPush(&c.conceptInv, nullptr);
    eaPush(&c.conceptInv, nullptr);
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
        commNewInputPacket();
        c.invention->state = k.state;
        k.op(&c);
        EXPECT_EQ(sent(), k.sent) << k.what;
        EXPECT_EQ(c.invention->state, k.after) << k.what;
    }

    // A cancel while starting ends the invention here and tells the server nothing.
    commNewInputPacket();
    c.invention->state = kInventionState_Starting;
    slotConcept(0, kInventionSlot_Slotted, fakeConcept(3, "Accuracy", 1));
    invention_Cancel(&c);
    EXPECT_EQ(c.invention, nullptr);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(g_conceptsLive, 0);
    invention_Cancel(&c);
    invention_SlotConcept(nullptr, 0, 0);
}

TEST_F(Inventions, VarRangeClampsHardenedThenSlottedValues) {
    PowerVar accuracy{"Accuracy", 0, 0.0f, 1.0f};
    slotConcept(0, kInventionSlot_HardenSuccess, fakeConcept(1, "Accuracy", 0.25f));
    slotConcept(1, kInventionSlot_Slotted, fakeConcept(2, "Accuracy", 0.5f));
    slotConcept(2, kInventionSlot_HardenFailure, fakeConcept(3, "Accuracy", 9.0f));  // counts nowhere
    slotConcept(3, kInventionSlot_Slotted, fakeConcept(4, "Damage", 9.0f));  // another group
    float lo = -1, hi = -1;
    invention_VarRange(c.invention, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 0.25f);
    EXPECT_FLOAT_EQ(hi, 0.75f);

    // Only a slot's first concept counts; a hardened total above Max is Max at both ends.
    eaPush(&c.invention->slots[0].ppConcepts, fakeConcept(5, "Accuracy", 5.0f));
    ++g_conceptsLive;
    slotConcept(4, kInventionSlot_HardenSuccess, fakeConcept(6, "Accuracy", 1.0f));
    invention_VarRange(c.invention, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 1.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
    // Below Min the lower end is Min.
    PowerVar damage{"Damage", 1, 10.0f, 20.0f};
    invention_VarRange(c.invention, &damage, &lo, &hi);
    EXPECT_FLOAT_EQ(lo, 10.0f);
    EXPECT_FLOAT_EQ(hi, 19.0f);

    invention_VarRange(nullptr, &accuracy, &lo, &hi);
    EXPECT_FLOAT_EQ(lo + hi, 0.0f);
    lo = hi = 3;
    invention_VarRange(c.invention, nullptr, &lo, &hi);
    EXPECT_FLOAT_EQ(lo + hi, 0.0f);

    // Init empties the slots and frees their concepts.
    invention_Init(c.invention);
    EXPECT_EQ(g_conceptsLive, 0);
    EXPECT_EQ(c.invention->slots[0].state, kInventionSlot_Empty);
}

TEST_F(Inventions, TheUpdateOpensTheWindowOnlyWhileStarting) {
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
        pktSendBits(w, 5, 0x15);  // what follows stays for its own reader
        Packet* r = vtrtest::receivedCopy(w);
        ReceiveInventionUpdate(r, &e);
        EXPECT_EQ(pktGetBits(r, 5), 0x15u) << k.flag;
        EXPECT_EQ(g_windowsOpened, k.opens ? std::vector<int>{kWindowInvent} : std::vector<int>{});
        // Seeds of the fuzz program: updates the reader takes whole.
        if (const char* dir = std::getenv("VTR_INVENTION_SEED_DIR")) {
            std::filesystem::create_directories(dir);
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
    slotConcept(2, kInventionSlot_Slotted, fakeConcept(12, "Accuracy", 0.5f));
    slotConcept(2, kInventionSlot_Slotted, fakeConcept(13, "Accuracy", 2.0f));

    for (bool active : {true, false}) {
        if (!active) c.invention->inventorySlot = 8;  // an empty slot: inactive, zeros
        Packet* w = pktCreate(__FILE__, __LINE__);
        invention_Send(w, &c);
        Packet* r = vtrtest::receivedCopy(w);
        EXPECT_EQ(pktGetBitsPack(r, 1), 2u);
        EXPECT_EQ(pktGetBitsPack(r, 1), active ? 77u : 0u);
        EXPECT_EQ(pktGetBitsPack(r, 1), active ? 7u : 8u);
        for (float v : vars) EXPECT_FLOAT_EQ(pktGetF32(r), active ? v : 0.0f);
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
                EXPECT_EQ(pktGetBitsPack(r, 1), 12u + i);
                const float base = i ? 2.0f : 0.5f;
                for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(pktGetF32(r), base + float(k));
            }
        }
        EXPECT_EQ(bsGetCursorBitPosition(&r->stream), w->stream.bitLength);
        pktFree(r);
        pktFree(w);
    }
}

}  // namespace
