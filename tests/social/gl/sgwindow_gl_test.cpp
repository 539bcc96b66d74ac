// The supergroup window and the raid list drawn on the driver in the invented monospaced face:
// the header with the name and motto, the roster with an online member in light blue and an
// offline one in grey, the two rows of buttons; the raid list's headers, a
// defence row with its Drop button and the other supergroup's window rows. Matched against
// their goldens.
#include "../../ui/gl/uigl.h"
#include "../../economy/gl/economygl.h"
#include "../sgtestkit.h"

#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "font/smffixture.h"
#include "support/utczone.h"
#include "protocol/groups.h"
#include "social/sgraid.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace uitest;

constexpr uint32_t kNow = 800000000;

class SupergroupGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    Entity* me = nullptr;
    vtrtest::UtcZone utc;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        useWhiteDefault();
        faces_.use(mono_);
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        frameArt(kFrameModeNormal, 1, 10, 10);
        frameArt(kFrameModeNormal, 1, 4, 4);
        utc.set();
        timerSetServerTime(kNow);
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        me->dbId = 100;
        std::snprintf(me->name, sizeof me->name, "%s", "Veravira");
        entSetOwnPlayer(me);
        sgtest::joinWardens(me, 5, 0, kNow);
        std::snprintf(me->supergroup->motto, sizeof me->supergroup->motto, "%s", "We keep the pier");
        member(2, "Kelvathi", 1, true);
        member(3, "Ardelle", 0, false);
    }
    void TearDown() override {
        if (ready()) {
            toolTipsResetForTests();
            sgtest::resetSupergroupWindows();
            sgtest::leaveWardens(me);
            entSetOwnPlayer(nullptr);
            entResetForTests();
            utc.restore();
            faces_.restore();
        }
        GlUi::TearDown();
    }
    // A level-30 member last seen five days ago.
    void member(int id, const char* name, int rank, bool online) {
        sgtest::addMember(me, id, name, rank, online, kNow - 5 * 86400)->level = 29;
    }
    economygl::MonoFaces faces_;
};

TEST_F(SupergroupGl, TheWindowDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    uigl::openWindowAt(kWdwSupergroup, 100, 80, 600, 360);
    uigl::drawWindowFrame(gl_, kWdwSupergroup, &supergroupWindow);
    const std::vector<uint8_t> rgba = uigl::drawWindowFrame(gl_, kWdwSupergroup, &supergroupWindow);
    EXPECT_TRUE(uigl::boxShows(rgba, 100, 165, 700, 400, 0x63e1fc)) << "the online member";
    EXPECT_TRUE(uigl::boxShows(rgba, 100, 165, 700, 400, 0x787878)) << "the offline member";
    EXPECT_TRUE(vtrtest::matchesGolden("social_sg_window", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(SupergroupGl, TheRaidListDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    sgtest::installRaidHooks();
    sgtest::raidData().infos = {SgRaidInfo{7, 0, 20, 0x22, 0, 8, 2}, SgRaidInfo{9, 1, 18, 0x41, 0, 6, 3}};
    const SgScheduledRaid defence = sgtest::defenceRaid(kNow, 100);
    sgtest::raidData().raids = {defence};
    uigl::openWindowAt(kWdwRaidList, 100, 80, 480, 300);
    const std::vector<uint8_t> rgba = uigl::drawWindowFrame(gl_, kWdwRaidList, &sgRaidListWindow);
    EXPECT_TRUE(vtrtest::matchesGolden("social_sg_raid_list", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
