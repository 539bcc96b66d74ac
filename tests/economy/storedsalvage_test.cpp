// The personal storage window over invented salvage: drops through the amount prompt into
// commands 159 and 160 (a stack of one at once), the full storage's refusal and flash with the
// access-level exception, the count and the empty hint, and closing by distance only when it
// was opened at a storage object.
#include "economy/storedsalvage.h"

#include "salvagefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.h"
#include "entity/tray.h"
#include "protocol/mapcmds.h"

namespace {

using salvagetest::rec;

// Static because the chat service is a plain function without captures. It is shared by all tests
// here, so SetUp empties it.
std::vector<std::string>& chat() {
    static std::vector<std::string> lines;
    return lines;
}

class PersonalStorage : public salvagetest::SalvageFixture {
protected:
    TrayObj dragged{};
    bool dragging = false;
    ChatServices savedChat;

    // Replaces only the chat output and the two drag hooks, starting from copies of the current
    // services and hooks so that the others stay as the base fixture set them.
    void SetUp() override {
        SalvageFixture::SetUp();
        chat().clear();
        savedChat = svcChat();
        ChatServices cs = savedChat;
        cs.systemMessage = [](const char* text, int) { chat().push_back(text); };
        svcSetChat(cs);
        EconomyHooks h = economyHooks();
        // The hooks take lambdas without captures, so they reach the running test through this
        // static pointer. It is assigned separately from its initialisation, which happens only
        // once, while each test has a new fixture object.
        static PersonalStorage* self = nullptr;
        self = this;
        h.trayDragged = []() -> const TrayObj* { return self->dragging ? &self->dragged : nullptr; };
        h.trayDragEnd = [] { self->dragging = false; };
        economySetHooks(h);
        // The player stands at the origin, so that a test can set its distance to a storage object
        // by moving along x alone.
        me->mat[3][0] = me->mat[3][1] = me->mat[3][2] = 0;
    }
    void TearDown() override {
        svcSetChat(savedChat);
        SalvageFixture::TearDown();
    }
    // The commands sent: id, amount (auto-width), name.
    struct Move {
        uint32_t id;
        uint32_t amount;
        std::string name;
    };
    // Decodes everything sent since the last call as move commands and then starts a new packet,
    // so that each call sees only what is new. It fits only when nothing but moves was sent, since
    // another command has another layout; the error flag ends the loop if reading goes wrong.
    std::vector<Move> moves() {
        Packet* p = sentCopy();
        std::vector<Move> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            Move m;
            m.id = pktGetBitsPack(p, 1);
            m.amount = pktGetBitsAuto(p);
            m.name = pktGetString(p);
            out.push_back(m);
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
    // Reads just the first id, for packets that may hold other commands, and then discards the
    // rest. An empty packet gives 0.
    uint32_t firstCommand() {
        Packet* p = sentCopy();
        const uint32_t id = pktEnd(p) ? 0 : pktGetBitsPack(p, 1);
        pktFree(p);
        commNewInputPacket();
        return id;
    }
    // Plays one frame in which the button is released at 150, 150. That lies inside the window the
    // tests open at 100, 100 with size 300 by 300, and the event has to be in place before the
    // window function runs.
    void dropOnStorage(int slot) {
        dragging = true;
        dragged = TrayObj{};
        dragged.type = kSalvageDragInventory;
        dragged.invIndex = slot;
        widgettest::mouseFrame(150, 150, {widgettest::leftEvent(150, 150, kMouseUp)});
        personalStorageWindow();
    }
};

TEST_F(PersonalStorage, AStackOfOneMovesAtOnceAndALargerOneWaitsForTheAmount) {
    hold(0, &gear, 1);
    hold(1, &coil, 7);
    open(kStoredSalvageWindow, 100, 100, 300, 300);
    dropOnStorage(0);
    EXPECT_FALSE(dragging) << "the drag ends";
    auto sent = moves();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, uint32_t(CLIENTINP_MOVE_SALVAGE_TO_PERSONALSTORAGE));
    EXPECT_EQ(sent[0].amount, 1u);
    EXPECT_EQ(sent[0].name, "Veraviri_Gear");
    dropOnStorage(1);  // seven: the prompt opens (its window state goes out), nothing moves yet
    // The window state has a different layout from a move, so only the id is compared here.
    EXPECT_NE(firstCommand(), uint32_t(CLIENTINP_MOVE_SALVAGE_TO_PERSONALSTORAGE));
    EXPECT_TRUE(windowIsOpen(kAmountPromptWindow) || windowGetMode(kAmountPromptWindow) == kWdwGrowing);
    dropOnStorage(5);  // an entry that is gone: ignored, the drag ends
    EXPECT_FALSE(dragging);
    // Taking out goes the other way.
    personalStorageRetrieve(3, "Veraviri_Coil");
    // The amount is passed straight in, so the command goes out without a prompt.
    sent = moves();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, uint32_t(CLIENTINP_MOVE_SALVAGE_FROM_PERSONALSTORAGE));
    EXPECT_EQ(sent[0].amount, 3u);
}

TEST_F(PersonalStorage, AFullStorageShowsRedRefusesAndFlashesButNotForAnAccessLevel) {
    // Four held with room for four is the exact boundary at which the storage counts as full.
    c.storedSalvageCapacity = 4;
    hold(0, &gear, 4, kInventoryType_StoredSalvage);
    open(kStoredSalvageWindow, 100, 100, 300, 300);
    widgettest::mouseFrame(0, 0);
    personalStorageWindow();
    bool red = false;
    for (const uitest::PrintedText& t : uitest::artBook().printed)
        if (t.text == "4/4") red = t.top == 0xFF0000FFu;
    EXPECT_TRUE(red);
    // A refusal has three effects, checked in turn: no command goes out, one chat message appears
    // and the window starts to flash.
    personalStorageStore(2, "Veraviri_Coil");
    EXPECT_TRUE(moves().empty());
    ASSERT_EQ(chat().size(), 1u);
    EXPECT_EQ(chat()[0], "BaseStorageFull");
    EXPECT_NE(storedSalvageWindow().flash, 0);
    me->accessLevel = 1;
    personalStorageStore(2, "Veraviri_Coil");
    EXPECT_EQ(moves().size(), 1u) << "sent all the same";
    // The access level lifts only the block on sending. The message about the full storage still
    // appears, which makes it two.
    EXPECT_EQ(chat().size(), 2u);
    // The inventory full the other way: its refusal flashes the salvage window.
    me->accessLevel = 0;
    // A capacity of 0 makes the inventory full without any item in it.
    c.salvageCapacity = 0;
    personalStorageRetrieve(1, "Veraviri_Gear");
    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(chat().back(), "InventionSalvageFull");
    EXPECT_NE(salvageWindowState().flash, 0);
}

TEST_F(PersonalStorage, WalkingAwayClosesItOnlyWhenItWasOpenedAtAnObject) {
    const Vec3 at = {10, 0, 0};
    struct Case {
        bool atObject;
        float x;
        int mode;
    };
    // The object is at x 10. At 29.9 the player is 19.9 away and the window stays open; at 31 the
    // distance is 21 and it closes. The last case is 490 away but has no object.
    const Case cases[] = {{true, 29.9f, kWdwOpen}, {true, 31, kWdwShrinking}, {false, 500, kWdwOpen}};
    for (const Case& k : cases) {
        // Opening without an object has to forget the position remembered by the cases before it,
        // or the last case would close the window. The order of the cases therefore matters.
        if (k.atObject) personalStorageRemember(at);
        else personalStorageOpen(false, nullptr);
        // Opened anew each time, because the second case leaves the window shrinking.
        open(kStoredSalvageWindow, 100, 100, 300, 300);
        me->mat[3][0] = k.x;
        widgettest::mouseFrame(0, 0);
        personalStorageWindow();
        EXPECT_EQ(windowGetMode(kStoredSalvageWindow), k.mode) << k.x;
    }
}

TEST_F(PersonalStorage, AnEmptyStorageAsksForSalvageAndAFilledOneListsTheLimitedCategory) {
    open(kStoredSalvageWindow, 100, 100, 300, 300);
    widgettest::mouseFrame(0, 0);
    personalStorageWindow();
    bool hint = false;
    for (const uitest::PrintedText& t : uitest::artBook().printed) hint = hint || t.text == "DragSalvageHere";
    EXPECT_TRUE(hint);
    hold(0, &gear, 2, kInventoryType_StoredSalvage);
    hold(1, &crate, 2, kInventoryType_StoredSalvage);  // not of the limited category
    // The first frame has already drawn the window as empty, so it is told that the stored salvage
    // changed before the next frame rebuilds its list.
    personalStorageSetDirty();
    widgettest::mouseFrame(0, 0);
    personalStorageWindow();
    // Both kinds are in storage, but only the gear gets a cell; the crate is held without being
    // listed.
    ASSERT_EQ(storedSalvageWindow().grid.items.size(), 1u);
    EXPECT_EQ(storedSalvageWindow().grid.items[0], item(&gear, kInventoryType_StoredSalvage));
}

}  // namespace
