// The respecification's placement step drawn on the driver: the working bolt's three slots (the
// first holding an enhancement), the inventory strip with one enhancement in its second
// position, the pile of two below it and Finish open; matched against its golden.
#include "../../ui/gl/uigl.h"
#include "../levelfixture.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/charlinks.h"
#include "character/origins.h"
#include "charcreate/uiutilmenu.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/respec.h"
#include "economy/uienhancement.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uimouse.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Draws the respecification's placement step with OpenGL and compares the pixels with a stored
// picture. The fixture puts one origin, one boost type and one enhancement definition in place and
// paints the art in flat colours; the test then fills the respec state by hand and frame() runs
// the step straight from it. The global tables and hooks are cleared again in TearDown, because
// they point into the fixture.
constexpr uint32_t kClear = 0x182030;

class RespecGl : public economygl::ChromeGl, public leveltest::LevelPlayer {
protected:
    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        levelScreenArt();
        for (const char* half : {"E_orgin_scientific_L.tga", "E_orgin_scientific_R.tga"}) art(half, 20, 40);
        art("E_Icon_Damage.tga", 24, 24);
        art("E_Number_Frame_2digit.tga", 20, 10);
        paintArtWith(&colourOf);
        utilMenuResetForTests();
        make();
        // Starts from the hooks already in force, so replacing two entries leaves the others as
        // they were.
        EconomyHooks h = economyHooks();
        h.atlasTexture = [](const char* name) { return uiArt(name); };
        h.drawEnhancement = &drawEnhancement;
        economySetHooks(h);
        science.pchName = "Science";
        // The table holds the address, so science has to be a member that lives as long as the
        // frames drawn from it.
        eaPush(&g_CharacterOrigins.ppOrigins, &science);
        eaPush(&g_AttribNames.ppBoost, &damage);
        c->origin = &science;
        TIMESTEP = 1;
        savedChars = charServices();
        CharServices chars = savedChars;
        chars.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;  // as the economy's install does
        charSetServices(chars);
        respecResetForTests();
        dmg.pchName = dmg.pchFullName = "Veraviri_Dmg";
        dmg.eType = kPowerType_Boost;
        dmg.iMaxSlotLevel = 49;
        // Values below the number of origins name an origin and the rest run on into ppBoost: with
        // one origin, 0 is Science and 1 is boost entry 1 - 1 = 0, Damage_Boost.
        eaiPush(&dmg.pBoostsAllowed, 0);  // the origin
        eaiPush(&dmg.pBoostsAllowed, 1);  // the damage type
    }
    void TearDown() override {
        if (ready()) {
            // The respec state goes first: its boosts point at dmg, whose array is freed next, and
            // this fixture's character services are still installed.
            respecResetForTests();
            eaiDestroy(&dmg.pBoostsAllowed);
            eaDestroy(&g_CharacterOrigins.ppOrigins);
            eaDestroy(&g_AttribNames.ppBoost);
            charSetServices(savedChars);
            economySetHooks(EconomyHooks{});
            unmake();
            utilMenuResetForTests();
        }
        ChromeGl::TearDown();
    }
    static uint32_t colourOf(const std::string& name) {
        static const std::map<std::string, uint32_t> colours = {
            {"EnhncTray_RingHole.tga", 0x404040ffu}, {"E_Icon_Damage.tga", 0xff60c0ffu},
            {"E_orgin_scientific_L.tga", 0x3070e0ffu}, {"E_orgin_scientific_R.tga", 0x3070e0ffu},
            {"E_Number_Frame_2digit.tga", 0x202020ffu},
            {"next_button_R.tga", 0xffd040ffu},      {"next_locked_button_R.tga", 0x606060ffu},
            {"next_button_L.tga", 0xffd040ffu}};
        const auto found = colours.find(name);
        // A name without an entry becomes opaque white; the values are red, green, blue, alpha
        // from the top byte down.
        return found != colours.end() ? found->second : 0xffffffffu;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 1, 1);
        spriteListReset();
        respecPlaceStep();
        return uigl::drawFrame(gl_, kClear);
    }
    Boost* boost(int idx) { return boost_Create(&dmg, idx, nullptr, 5, 0, nullptr, 0, nullptr, 0); }
    BasePower dmg{};
    CharacterOrigin science{};
    AttribName damage{"Damage_Boost", "DamageName", "E_Icon_Damage.tga"};
    CharServices savedChars{};
};

TEST_F(RespecGl, ThePlacementStepDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    useChrome(MENU_RESPEC);
    at(5, 5);
    respecOpened(false);
    respecInit();
    Character* w = respec().workingCharacter;
    ASSERT_NE(w, nullptr);
    // Bought on the working character, not on the fixture's own c, since the slots and inventory
    // filled below belong to the working one.
    Power* bolt = character_BuyPower(character_FindPowerSet(w, set("Vera_Blast.Spark")), w,
                                     power("Vera_Blast.Spark.Spark_Bolt"));
    for (int i = 0; i < 3; ++i) eaPush(&bolt->ppSlots, static_cast<Boost*>(nullptr));
    w->level = 5;
    w->boostInventorySize = 10;
    // The slot is written directly, so the boost's link back to its power has to be set by hand as
    // well.
    bolt->ppSlots[0] = boost(0);
    bolt->ppSlots[0]->ppowParent = bolt;
    w->boosts[1] = boost(1);
    respec().pile.push_back(boost(2));
    respec().pile.push_back(boost(3));
    respec().step = &respecPlaceStep;
    frame();
    const std::vector<uint8_t> rgba = frame();
    // The probe is next_button_R's colour without its alpha byte; the locked arrow is painted
    // 0x606060, so a closed Finish would fail here before the golden is compared.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 980, 740), 0xffd040)) << std::hex << uigl::pixelAt(rgba, 980, 740);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_respec_place", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
