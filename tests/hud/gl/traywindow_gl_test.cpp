// The tray window drawn on the driver in the middle of a drag: one row of ten slots in its
// frame, the power that stays in slot 1, the ring of the empty slot 2 the drag took its power
// from, and the ring under the mouse drawn smaller where the drag hovers.
#include "../../ui/gl/uigl.h"
#include "../ownplayer.h"

#include "app/mainloop.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "hud/activate.h"
#include "hud/traymenu.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "protocol/clientcomm.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

#include <string>

namespace {

using namespace uitest;

// The character's set, powers and definition are members here, linked by address: powerSets points
// at set, set lists both powers, and each power points back at set and at def. The two powers
// share def, so name and icon are the same for both and the index tells them apart.
class TrayWindowGl : public uigl::GlUi<ArtFixture> {
protected:
    static TrayWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        menu(MENU_GAME);
        char names[10][64];
        frameTextureNames(kFrameModeNormal, 1, 4, names);
        for (int i = 0; i < 8; ++i) art(names[i], 8, 8);
        art(names[8], 1, 8);
        art(names[9], 8, 1);
        art("tray_ring_power.tga", 36, 36);
        art("EnhncTray_RingHole.tga", 36, 36);
        art("Veraviri_Bolt.tga", 32, 32);
        for (int d = 0; d < 10; ++d) art("tray_ring_number_" + std::to_string(d) + ".tga", 6, 6);
        uiArtSetLookup(&paintedArt);

        entResetForTests();
        entInstall();
        trayModelResetForTests();
        activateResetForTests();
        trayWindowResetForTests();
        commFreeInputPacket();
        me = hudTestOwnPlayer();
        if (!me->pl->tray) me->pl->tray = tray_Create();
        me->pl->tray->received = 1;
        me->pchar = character_Alloc();
        me->pchar->entity = me;
        def.pchName = def.pchDisplayName = "Veraviri_Bolt";
        def.pchIconName = "Veraviri_Bolt.tga";
        def.eType = kPowerType_Click;
        def.eTargetType = kTargetType_Foe;
        for (int i = 0; i < 2; ++i) {
            powers[i].pDefinition = &def;
            powers[i].pOwnerSet = &set;
            // The index has to match the place in ppPowerList, as the slots name a power by its
            // numbers and not by address.
            powers[i].iIndex = i;
            powers[i].bUsable = 1;
            eaPush(&set.ppPowerList, &powers[i]);
        }
        // First in the list, so this set is number 0, which trayobj_InitPower is given below.
        eaPush(&me->pchar->powerSets, &set);
        for (int s = 0; s < 2; ++s) {
            TrayObj* obj = tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 0, s, true);
            // Slot s gets power s of set 0: slot 0 holds power 0 and slot 1 holds power 1. The
            // menu test relies on it.
            trayobj_InitPower(obj, 0, s, 0);
            obj->scale = 1.0f;
        }
        windowSetMode(kWdwTray, kWdwOpen);
        WindowState* w = windowState(kWdwTray);
        w->base.x = 300;
        w->base.y = 600;
        w->base.width = 440;
        w->base.height = 50;
        w->base.scale = 1;
        w->base.colour = 0x4060a0ffu;
        w->base.backColour = 0x102040ffu;
        w->saved = w->ownColour = 1;
        // The tests use a slot pitch of 40 with the first centre at x + 55, so ten slots of 40 run
        // from x + 35 to x + 435, inside the width of 440.
        windowSetDims(kWdwTray, 300, 600, 440, 50);
    }
    void TearDown() override {
        if (ready()) {
            // Both arrays are dropped before character_Free, since they point at set and powers,
            // which belong to the fixture and must not be freed with the character.
            eaDestroy(&me->pchar->powerSets);
            eaDestroy(&set.ppPowerList);
            character_Free(me->pchar);
            me->pchar = nullptr;
            commFreeInputPacket();
            trayWindowResetForTests();
            entResetForTests();
            toolTipsResetForTests();  // the slots' named tips
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: the rings grey, the power's icon orange, the frame white (tinted).
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "Veraviri_Bolt.tga") current->paint(tex, 0xff9020ffu);
        else if (n == "tray_ring_power.tga") current->paint(tex, 0xc0c0c0ffu);
        else if (n == "EnhncTray_RingHole.tga") current->paint(tex, 0x000000ffu);
        else if (n.find("tray_ring_number_") == 0) current->paint(tex, 0xffff00ffu);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }

    Entity* me = nullptr;
    BasePower def{};
    PowerSet set{};
    Power powers[2]{};
};
TrayWindowGl* TrayWindowGl::current = nullptr;

TEST_F(TrayWindowGl, MidDragTheSourceSlotIsEmptyAndTheHoveredRingShrinks) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(kWdwTray, &x, &y, &z, &w, &h, &scale, &colour, &back));
    // The drag takes the power of slot 2 (index 1); the mouse waits over slot 5 (index 4), held.
    trayObjStartDrag(traySlotGet(me, kTrayKind_Main, 0, 1), nullptr, 0, 1.0f);
    ASSERT_TRUE(trayDrag().dragging);
    // The centre of slot index 4: 300 + 160 + 55 = 515 across and 600 + 25 = 625 down.
    const int mx = int(x + 4 * 40 + 55), my = int(y + 25);
    mouseSetFrameForTests(nullptr, 0, mx, my);
    // A drop happens when the button is let go, so it must be held while the window runs or the
    // drag would end in this frame.
    mouseSetHeldForTests(kMouseButtonLeft, true);
    TIMESTEP = 1;
    spriteListReset();
    trayWindow();
    EXPECT_TRUE(trayDrag().dragging) << "the button is still held: no drop";
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    mouseSetHeldForTests(kMouseButtonLeft, false);

    const int slotY = int(y + 25);
    const auto slotX = [&](int s) { return int(x + float(s) * 40 + 55); };
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, slotX(0), slotY), 0xff9020)) << "the power that stays";
    // The rings are tinted with the window's colour.
    const uint32_t ring = uigl::pixelAt(rgba, slotX(5) + 17, slotY);
    // The ring's grey 0xc0 times the window colour 0x4060a0: 0x40 * 192 / 255 = 48 = 0x30, and in
    // the same way 0x60 gives 0x48 and 0xa0 gives 0x78.
    EXPECT_TRUE(uigl::nearRgb(ring, 0x304878)) << std::hex << ring;
    // The flat ring art fills the centre too; a power still in the slot would show orange here.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, slotX(1), slotY), ring)) << "the source's empty ring";
    // A ring 36 wide reaches 18 from its centre, but 16.2 at 0.9 of the size. The sample at 17 is
    // inside a full ring and outside the shrunken one.
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, slotX(4) + 17, slotY), ring))
        << "the hovered ring is drawn at 0.9 of its size";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x) - 10, slotY), 0x182030)) << "nothing left of the window";
    EXPECT_TRUE(vtrtest::matchesGolden("hud_tray_mid_drag", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(TrayWindowGl, ARightClickOpensTheMenuOnThatSlotsObject) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(kWdwTray, &x, &y, &z, &w, &h, &scale, &colour, &back));
    // The event and the mouse position are both at the centre of slot index 1, 300 + 95 = 395 and
    // 600 + 25 = 625.
    MouseEvent click{};
    click.x = int(x + 40 + 55);
    click.y = int(y + 25);
    click.right = kMouseClick;
    mouseSetFrameForTests(&click, 1, click.x, click.y);
    spriteListReset();
    trayWindow();
    EXPECT_TRUE(contextMenu_isOpen());
    const TrayObj* obj = trayContextMenuObj();
    EXPECT_EQ(obj->type, kTrayItemType_Power);
    EXPECT_EQ(obj->ipow, 1);
    EXPECT_EQ(obj->slotNum, 1) << "the menu acts on the slot it was opened on";
    // A used click leaves the queue, so what runs later in the frame cannot act on it as well.
    EXPECT_EQ(mouseEventCount(), 0) << "the click counts as used";
    // The open menu is global state that TearDown does not close.
    contextMenu_close();
    mouseResetForTests();
}

}  // namespace
