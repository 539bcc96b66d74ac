// Mail through the program's installs: a claimed item needs a catalogue entry and room in its
// inventory, an account-bound inspiration goes only to the player's own handle, an untradeable
// one dropped on the compose window is refused, and the mail windows draw in the running
// client's window pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character.h"
#include "character/inspiration.h"
#include "character/powerdefs.h"
#include "economy/auctioncat.h"
#include "entity/entity.h"
#include "program.h"
#include "social/email.h"
#include "social/emailcompose.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

using namespace clienttest;

BasePower g_dawn{}, g_bound{}, g_plain{};

class MailWiring : public Program {
protected:
    maptest::MapServer server;
    AuctionHooks saved{};

    void SetUp() override {
        Program::SetUp();
        saved = auctionHooks();
    }
    void TearDown() override {
        auctionSetHooks(saved);
        auctionCatalogClear();
        emailResetForTests();
        dialogResetForTests();
        if (me && me->pchar)
            for (auto*& cell : me->pchar->inspirations) cell = nullptr;
        freeCharacter(me);
        leave();
        Program::TearDown();
    }
    void enter() {
        me = enterGameWithCharacter(server, 2, 2);
        ASSERT_NE(me, nullptr);
        for (int i = 0; i < 8; ++i) Program::frame(server);
    }
    void setCell(int column, int row, const BasePower* p) {
        me->pchar->inspirations[column * kInspirationRowsMax + row] = p;
    }
    Entity* me = nullptr;
};

TEST_F(MailWiring, ClaimsNeedRoomAndBoundItemsGoOnlyToTheOwnHandle) {
    enter();
    g_dawn.pchName = g_dawn.pchDisplayName = "Veraviri_Dawn";
    g_dawn.eType = kPowerType_Inspiration;
    g_dawn.bBoostTradeable = 1;
    g_bound = g_dawn;
    g_bound.pchName = g_bound.pchDisplayName = "Veraviri_Oath";
    g_bound.bBoostAccountBound = 1;
    g_plain = g_dawn;
    g_plain.pchName = g_plain.pchDisplayName = "Veraviri_Keepsake";
    g_plain.bBoostTradeable = 0;
    AuctionHooks h = saved;
    h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
        AuctionCatalogItem item;
        item.id = "2 Veraviri_Dawn 0";
        item.kind = kAuctionKindInspiration;
        item.definition = &g_dawn;
        out->push_back(item);
    };
    auctionSetHooks(h);
    auctionCatalogClear();

    const EmailPlayerHooks& mail = emailPlayerHooks();
    ASSERT_NE(mail.canReceiveItem, nullptr);
    EXPECT_TRUE(mail.canReceiveItem("2 Veraviri_Dawn 0"));
    EXPECT_FALSE(mail.canReceiveItem("2 Veraviri_Dusk 0")) << "not in the catalogue";
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) setCell(c, r, &g_dawn);
    EXPECT_FALSE(mail.canReceiveItem("2 Veraviri_Dawn 0")) << "every cell of the grid is taken";

    // The mail window refuses the claim on the client.
    emailAddHeader("Roreduzaro", "12", "Gift", "b", "inf 0 2 Veraviri_Dawn 0", "100", "8");
    emailWindowModelStep();
    emailClaimSelected();
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "CannotClaimItem");

    // An account-bound inspiration at (0, 1) goes only to the player's own handle.
    setCell(0, 1, &g_bound);
    ASSERT_NE(mail.tradeableTo, nullptr);
    EXPECT_TRUE(mail.tradeableTo(kAttachInspiration, 1, "Veraviri", "veraviri"));
    EXPECT_FALSE(mail.tradeableTo(kAttachInspiration, 1, "Veraviri", "Quillan"));
    EXPECT_TRUE(mail.tradeableTo(kAttachInspiration, 0, "Veraviri", "Quillan"));

    // Dropped on the compose window: a tradeable one is attached, an untradeable one refused.
    EXPECT_TRUE(emailComposeAttach(EmailAttachment{kAttachInspiration, 0, 1, 0}));
    dialogResetForTests();
    setCell(1, 1, &g_plain);
    EXPECT_FALSE(emailComposeAttach(EmailAttachment{kAttachInspiration, 1, 1, 0}));
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "EmailAttachmentsCantSendUntradeableItems");
    EXPECT_EQ(emailCompose()->attachment.iset, 0) << "the earlier attachment stays";
    for (auto*& cell : me->pchar->inspirations) cell = nullptr;
}

}  // namespace
