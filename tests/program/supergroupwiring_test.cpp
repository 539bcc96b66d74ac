// The supergroup windows through the program's installs: "sgk" of the game command table asks
// and kicks, the map server's registration command opens the registration screen, the
// supergroup update's roster replacement reaches the roster list, the detach command moves the
// zone event panel, the connect message's zone hours reach the raid window settings, and the
// economy windows read the player's supergroup through their hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/services.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "hud/contextmenus.h"
#include "hud/scriptwidgets.h"
#include "hud/targeting.h"
#include "program.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "support/packetcopy.h"
#include "system/timing.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"

namespace {

class SupergroupWiring : public clienttest::Program {
protected:
    static constexpr int kMe = kOwnDbId;
    maptest::MapServer server;
    size_t seen = 0;
    std::vector<std::string> lines;
    Entity* self = nullptr;

    void SetUp() override {
        Program::SetUp();
        self = enterGame(server);  // Veraviri
        ASSERT_NE(self, nullptr);
        linesSince(server, seen);  // what entering the game sent
        dialogResetForTests();
    }
    void TearDown() override {
        windowState(kWdwSupergroup)->base.mode = kWdwModeNone;
        sgRosterResetForTests();
        sgWindowResetForTests();
        sgRegistrationResetForTests();
        sgRegistrationSetState(0);
        if (self) {
            if (self->supergroup) sgroup_Free(self->supergroup);
            self->supergroup = nullptr;
            sgStatsListFree(&self->sgMemberList);
        }
        dialogResetForTests();
        leave();
        Program::TearDown();
    }
    void join() {
        self->supergroupId = 7;
        self->supergroup = sgroup_Create();
        sgroup_SetDefaultRankPermissions(self->supergroup);
        self->supergroup->prestige = 1200;
        for (int id : {kMe, 2}) {
            SupergroupMemberInfo* m = sgMemberInfoCreate();
            m->dbId = id;
            m->rank = id == kMe ? 3 : 0;
            eaPush(&self->supergroup->roster, m);
            SupergroupStats* s = sgStatsCreate();
            s->dbId = id;
            s->rank = m->rank;
            std::snprintf(s->name, sizeof s->name, "%s", id == kMe ? "Veraviri" : "Kelvathi");
            eaPush(&self->sgMemberList, s);
        }
    }
    // Whether the map server received the command line since the test began.
    bool sent(const std::string& line) {
        for (const std::string& l : linesSince(server, seen)) lines.push_back(l);
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
};

TEST_F(SupergroupWiring, KickCommandAsksThenSendsTheQuotedName) {
    join();
    cmdParseDefault("sgkick Kel Vathi");
    Dialog* d = dialogFront();
    ASSERT_NE(d, nullptr) << "the game command table reaches the supergroup window";
    dialogAnswer(d, d->onButton1);
    EXPECT_TRUE(sent("sg_kick_yes \"Kel Vathi\""));
}

// The target window's menus answer and act with the supergroup's own rules: a junior member
// known by id is offered promotion, and promoting through the menu sends "promote" and, on the
// next frame, the roster request; the coalition invite is greyed for a player in no supergroup
// or an ally's, offered and sent quoted for another supergroup's player.
TEST_F(SupergroupWiring, TheTargetMenusRowsAreTheSupergroupsOwn) {
    join();
    self->supergroup->ranks[3].permissions |= 1u << 10;  // the coalition's permission
    targetSetById("Kelvathi", 2);
    EXPECT_EQ(entMenuRowVisible("CMPromote"), CM_AVAILABLE);
    EXPECT_EQ(entMenuRowVisible("CMKickFromSgroup"), CM_AVAILABLE);
    EXPECT_EQ(entMenuRowVisible("CMInviteSupergroupString"), CM_HIDDEN) << "already a member";
    entMenuRowRun("CMPromote");
    EXPECT_TRUE(sent("promote \"Kelvathi\""));
    EXPECT_FALSE(sent("sgstats"));
    supergroupWindow();  // the window's frame, which the window manager runs while it is closed too
    EXPECT_TRUE(sent("sgstats")) << "the promotion asks for the roster again, the window closed";

    Entity* other = makePlayerEntity();
    ASSERT_NE(other, nullptr);
    std::snprintf(other->name, sizeof other->name, "%s", "Tasmiri Ol");
    targetSetEntity(other);
    EXPECT_EQ(entMenuRowVisible("CMAllianceInvite"), CM_UNAVAILABLE) << "in no supergroup";
    other->supergroupId = 9;
    EXPECT_EQ(entMenuRowVisible("CMAllianceInvite"), CM_AVAILABLE);
    entMenuRowRun("CMAllianceInvite");
    EXPECT_TRUE(sent("coalition_invite \"Tasmiri Ol\""));
    self->supergroup->allies[0].id = 9;
    EXPECT_EQ(entMenuRowVisible("CMAllianceInvite"), CM_UNAVAILABLE) << "already an ally";
    targetClear();
    entFree(other);
}

TEST_F(SupergroupWiring, TheServersRegistrationCommandOpensTheScreen) {
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, SERVER_REGISTER_SUPERGROUP);
    pktSendString(out, "");
    pktSendBitsPack(out, 1, 0);
    Packet* p = vtrtest::receivedCopy(out);
    pktFree(out);
    EXPECT_TRUE(commReceiveCommands(p, -1));
    pktFree(p);
    EXPECT_TRUE(sgRegistration().creating) << "no supergroup: founding";
    EXPECT_EQ(sgRegistration().current, SUPER_NAME);
    EXPECT_EQ(sgPermissionsFlag(), 1);
    ASSERT_EQ(menuHandler(MENU_SUPER_REG), &sgRegistrationScreen) << "menu 13 runs the registration's frame";
    menuHandler(MENU_SUPER_REG)();
    EXPECT_EQ(sgRegState(), kSgRegEditing);
    EXPECT_NE(self->supergroup, nullptr) << "the founding's provisional record";
}

// The map server's detach command moves the zone event's panel into its own window and back, as
// the HUD's compass and zone event window read it.
TEST_F(SupergroupWiring, TheServersDetachCommandMovesTheZoneEventPanel) {
    for (const uint32_t detached : {1u, 0u}) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        pktSendBitsPack(out, 1, SERVER_DETACH_SCRIPT_UI);
        pktSendBits(out, 1, detached);
        pktSendBitsPack(out, 1, 0);  // the end of the commands
        Packet* p = vtrtest::receivedCopy(out);
        pktFree(out);
        EXPECT_TRUE(commReceiveCommands(p, -1));
        pktFree(p);
        EXPECT_EQ(scriptUiExpanded(), detached == 1);
    }
}

TEST_F(SupergroupWiring, TheRosterLetsGoBeforeTheUpdateFreesIt) {
    join();
    windowState(kWdwSupergroup)->base.mode = kWdwOpen;
    supergroupWindow();
    ASSERT_EQ(sgRosterList()->items.size(), 2u);
    EXPECT_TRUE(sent("sgstats")) << "the opening frame asks";
    ASSERT_NE(commGameCmdServices().sgRosterReset, nullptr);
    commGameCmdServices().sgRosterReset();
    EXPECT_TRUE(sgRosterList()->items.empty());
    ASSERT_NE(entSvcScreens().sgWindowResetList, nullptr);
}

TEST_F(SupergroupWiring, EconomyReadsThePlayersSupergroup) {
    join();
    const EconomyHooks& h = economyHooks();
    ASSERT_TRUE(h.supergroupPrestige && h.supergroupPermission && h.supergroupTokenCount);
    EXPECT_EQ(h.supergroupPrestige(), 1200);
    EXPECT_TRUE(h.supergroupPermission("SgPermissionAllowedToSpendRaidPoints")) << "rank 3's default";
    EXPECT_FALSE(h.supergroupPermission("BaseArchStr"));
    EXPECT_EQ(h.supergroupTokenCount("raidpoints"), 0);
    // The quit button asks through the character's table: no base items, the plain question.
    sgButtonClick(kSgBtnQuit);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "sgQuitConfirm");
}

// The map server's connect message carries its zone hours (here -5.75, taken as the whole -5);
// the raid window settings offer their hours from them and the clock's own offset.
class RaidZoneHours : public SupergroupWiring {
protected:
    RaidZoneHours() { server.timeOffset = -5.75f; }
};

TEST_F(RaidZoneHours, TheConnectMessageSetsTheRaidWindowsHourOffset) {
    const int h1 = timeZoneDifferenceHours();
    EXPECT_EQ(sgRaidHourOffset(), -h1 + 5);
    // Later connect messages over the link; values that are no zone's count as none.
    const struct {
        float hours;
        int offset;
    } cases[] = {{3.9f, -h1 - 3}, {std::nanf(""), -h1}, {1e30f, -h1}, {-24.0f, -h1}, {-23.5f, -h1 + 23}};
    for (const auto& c : cases) {
        server.send(SERVER_CONNECT_MSG, [&](Packet* out) {
            pktSendBitsPack(out, 1, 1);
            pktSendF32(out, c.hours);
        });
        frame(server);
        EXPECT_EQ(sgRaidHourOffset(), c.offset) << c.hours;
    }
}

}  // namespace
