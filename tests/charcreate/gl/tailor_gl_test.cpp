// The tailor's screen with a changed chest and its fee line, and the power customisation screen
// with a set open and a power selected, drawn on the driver over flat art and the editor's
// invented menu, each matched against its golden.
#include "costumeglfixture.h"

#include "character/character.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "charcreate/powercustscreen.h"
#include "charcreate/tailor.h"
#include "core/stringcache.h"
#include "costume/costumetailor.h"
#include "protocol/clientcomm.h"
#include "support/character/charkit.h"
#include "support/testutil.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using namespace costumegltest;

// The three texts form one chain of dotted names: a category lists its sets, a set lists its
// powers, and each power is declared under the full name its set uses. Renaming something means
// changing it at both ends and in the lookups of the second test.
constexpr char kCategories[] = R"(
PowerCategory Ember_Blast
{
	PowerSets Ember_Blast.Glow
}
PowerCategory Ember_Guard
{
	PowerSets Ember_Guard.Shell
}
)";
constexpr char kSets[] = R"(
PowerSet Ember_Blast.Glow
{
	Name Glow
	DisplayName Glow
	Powers Ember_Blast.Glow.Glow_Bolt Ember_Blast.Glow.Glow_Wave
}
PowerSet Ember_Guard.Shell
{
	Name Shell
	DisplayName Shell
	Powers Ember_Guard.Shell.Shell_Ward
}
)";
// Both Ember_Blast powers carry a CustomFX block, so each has one theme to offer; Shell_Ward has
// none.
constexpr char kPowers[] = R"(
Power Ember_Blast.Glow.Glow_Bolt
{
	Name Glow_Bolt
	DisplayName "Glow Bolt"
	Type kClick
	Target kFoe
	CustomFX Cinder
	End
}
Power Ember_Blast.Glow.Glow_Wave
{
	Name Glow_Wave
	DisplayName "Glow Wave"
	Type kClick
	Target kFoe
	CustomFX Rime
	End
}
Power Ember_Guard.Shell.Shell_Ward
{
	Name Shell_Ward
	DisplayName "Shell Ward"
	Type kToggle
	Target kCaster
}
)";

class TailorScreensGl : public CostumeEditorGl {
protected:
    // The cost list is emptied before the text is parsed into it, and the tailor's cache is reset
    // after the parse, so nothing remembered from an earlier list can decide the fee.
    void startMore() override {
        tailorResetForTests();
        powerCustModelResetForTests();
        powerCustScreenResetForTests();
        powerCustPreviewResetForTests();
        commNewInputPacket();
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        ParserReadText("TailorCostSet\n MinLevel 1\n MaxLevel 50\n EntryFee 100\n UpperSubCost 20\nEnd\n",
                       ParseTailorCostList, &g_TailorCosts);
        costume_TailorResetCache();
        Entity* me = player_.me;
        me->dbId = 11;
        character_Create(me->pchar, me, nullptr, nullptr);
        // Less than the fee of 120 that the tailor test expects.
        me->pchar->influence = 50;
        costumeMenuFollowBodyType(me, true);
    }
    // A session still open is ended first, while the character and the cost list are still there.
    // The character and the costs go after the screens that use them have been reset.
    void stopMore() override {
        if (tailorSessionActive()) tailorSessionEnd(true);
        tailorResetForTests();
        powerCustPreviewResetForTests();
        powerCustScreenResetForTests();
        powerCustModelResetForTests();
        commNewInputPacket();
        character_Destroy(player_.me->pchar);
        StructClearAndZero(ParseTailorCostList, &g_TailorCosts, sizeof g_TailorCosts);
        costume_TailorResetCache();
    }
    // Emptying the sprite list at the start of each round leaves just the last frame's sprites for
    // the picture taken afterwards, instead of several frames drawn over one another.
    template <typename F>
    void frames(F screen, int count) {
        for (int frame = 0; frame < count; ++frame) {
            spriteListReset();
            screen();
            creationFrameTidy();
        }
    }
};

TEST_F(TailorScreensGl, TheTailorScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    startScreen(MENU_TAILOR);
    creationNavMode = creationLastTabMode = kNavEdit;
    // The pointer rests in a corner with no mouse input, so the golden does not depend on where a
    // real mouse happens to be.
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    // One frame is enough to open the session. The assertion below guards the next line, which
    // takes the tailored costume from that session.
    frames([] { tailorMenu(false); }, 1);
    ASSERT_TRUE(tailorSessionActive());
    Costume* tailored = tailorSession().tailored;
    costume_SetPartTex1("Veraviri_Dots", tailored, bodyPartIndexFromName("Chest"));
    tailored->parts[bodyPartIndexFromName("Chest")]->regionName = stringCacheAdd("Upper Body");
    frames([] { tailorMenu(false); }, 4);
    // EntryFee 100 plus UpperSubCost 20 for the one changed part, whose region was set to "Upper
    // Body" above.
    EXPECT_EQ(tailorFeeNow(player_.me, true).final, 120);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 600, 400), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_tailor_screen", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(TailorScreensGl, ThePowerCustomisationScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // A plain copy of the structure, pointers included. The loaded powers are freed before it is
    // put back, because freeing after that would act on the saved dictionary.
    const PowerDictionary saved = g_PowerDictionary;
    charkit::loadPowerTexts(kCategories, kSets, kPowers);
    CharacterClass cls{};
    cls.pchName = "Class_Ember";
    cls.pcat[kClassCategory_Primary] = charkit::category("Ember_Blast");
    cls.pcat[kClassCategory_Secondary] = charkit::category("Ember_Guard");
    Entity* me = player_.me;
    // The character made in startMore has no class. It is replaced by one whose primary and
    // secondary categories are the invented ones, so that it can own their sets.
    character_Destroy(me->pchar);
    character_Create(me->pchar, me, nullptr, &cls);
    character_OwnPowerSet(charkit::set("Ember_Blast.Glow"), me->pchar);
    character_OwnPowerSet(charkit::set("Ember_Guard.Shell"), me->pchar);
    PowerCustList* list = powerCustList_Create();
    PowerCustList* own = me->powerCust;
    me->powerCust = list;
    startScreen(MENU_POWER_CUST);
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    powerCustNavEnter();
    // The set is opened before a power in it is chosen, the same order in which a player reaches
    // the power.
    powerCustClickSet(me, 0, charkit::set("Ember_Blast.Glow"));
    powerCustClickPower(me, 0, charkit::power("Ember_Blast.Glow.Glow_Bolt"));
    frames(&powerCustMenu, 6);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 990, 20), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_power_cust_screen", rgba, uigl::kWidth, uigl::kHeight));
    powerCustNavLeave();
    powerCustPreviewResetForTests();
    // The entity gets its own list back before the borrowed one is destroyed, so it does not point
    // at freed memory during stopMore.
    me->powerCust = own;
    powerCustList_Destroy(list);
    charkit::freePowers();
    g_PowerDictionary = saved;
}

}  // namespace
