// The mail, compose, rich-text pop-up and new features windows drawn headless over the art
// fixture and driven by scripted mouse frames: the list's rows, colours and attachment icon, the
// reading pane's inert links, the claim and its refusal, the button row's lock and its tooltip,
// the compose window's fields, drops on its attachment box and its cancel, the pop-up's tabs and
// OK, and the new features window's colours and click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <strings.h>
#include <string>
#include <vector>

#include "../widgets/widgetfixture.h"

#include "app/keybind.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "protocol/chatclient.h"
#include "social/chatroute.h"
#include "social/email.h"
#include "social/gifts.h"
#include "social/emailcompose.h"
#include "social/newfeatures.h"
#include "social/smfpopup.h"
#include "social/socialhooks.h"
#include "support/utczone.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"

namespace {

using widgettest::leftEvent;
using widgettest::mouseFrame;

// Holds both directions of the fakes: level, fits, info, dragging, dragged and pageOpens are
// answers a test sets, while lines, chat, drawn and dragEnds collect what the windows did.
struct Record {
    std::vector<std::string> lines;  // console lines
    std::vector<std::string> chat;   // system chat lines
    int level = 20;
    bool fits = true;
    EmailAttachInfo info{};
    bool dragging = false;
    TrayObj dragged{};
    int dragEnds = 0;
    std::vector<std::string> drawn;  // attachment and catalogue draws
    bool pageOpens = false;
};
// One static object, so hook lambdas without captures can reach it and the console recorder can
// keep a pointer to its lines.
Record& rec() {
    static Record r;
    return r;
}

KeyBindProfile* recorder() { return widgettest::consoleRecorder(&rec().lines); }

// Position and size of the mail window. The click points in the tests are worked out from these
// together with the windows' own margins, so a change in layout has to be followed there.
constexpr int kX = 100, kY = 100, kW = 520, kH = 380;

// Draws a window one frame at a time with scripted mouse input. Hooks read rec() when they are
// called, so a test can change the level or the dragged item between two frames.
class MailDraw : public widgettest::GameWindowsFixture {
protected:
    MessageStore* store = nullptr;
    ChatServices savedChat{};
    vtrtest::UtcZone utc;

    void SetUp() override {
        GameWindowsFixture::SetUp();
        // Assigns into the existing object and does not replace it, so the address given to the
        // recorder in the next line stays valid.
        rec() = Record{};
        keybind_pushProfile(recorder());
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store, "\"EmailExpiresString\", \"{Days} days\"\r\n\"InfColonValue\", \"Inf: {Amount}\"\r\n");
        msReadTypesFromMemory(store, "\"EmailExpiresString\" {Days, %d}\n\"InfColonValue\" {Amount, %d}\n");
        localizedSetMainStore(store);
        utc.set();
        entResetForTests();
        emailResetForTests();
        emailComposeClear();
        emailCompose()->attachment = EmailAttachment{};
        // The compose window gives the To field the keyboard once per opening and remembers it
        // here. Left true by an earlier test, the first draw would skip that.
        emailCompose()->focusGiven = false;
        smfPopupClear();
        smfPopupDrawResetForTests();
        newFeaturesResetForTests();
        dialogResetForTests();
        toolTipsResetForTests();
        EmailPlayerHooks h;
        h.levelIndex = [] { return rec().level; };
        h.influence = [] { return int64_t(1000); };
        h.accountId = [] { return 77; };
        h.canReceiveItem = [](const char*) { return rec().fits; };
        h.attachInfo = [](int, int, int, int, EmailAttachInfo* out) {
            *out = rec().info;
            return rec().info.present;
        };
        // The position and size are left out of the record, so tests can name a draw by type and
        // index alone, as in "attachment 5 3".
        h.drawAttachment = [](int type, int, int, int index, float, float, float, float) {
            rec().drawn.push_back("attachment " + std::to_string(type) + " " + std::to_string(index));
        };
        h.drawCatalogItem = [](const char* name, float, float, float, float) {
            rec().drawn.push_back(std::string("catalogue ") + name);
            return true;
        };
        emailSetPlayerHooks(h);
        SocialHudHooks hud;
        hud.draggedTrayObj = []() -> const TrayObj* { return rec().dragging ? &rec().dragged : nullptr; };
        // Ending the drag also clears the flag, as a finished drag would, so a test that drops a
        // second item has to set dragging again.
        hud.dragEnd = [] {
            rec().dragging = false;
            ++rec().dragEnds;
        };
        socialSetHudHooks(hud);
        savedChat = svcChat();
        ChatServices chat = savedChat;
        chat.systemMessage = [](const char* text, int type) { rec().chat.push_back(std::to_string(type) + ":" + text); };
        svcSetChat(chat);
    }
    void TearDown() override {
        svcSetChat(savedChat);
        socialSetHudHooks({});
        emailSetPlayerHooks({});
        emailResetForTests();
        emailComposeClear();
        smfPopupClear();
        smfPopupDrawResetForTests();
        newFeaturesResetForTests();
        newFeaturesSetHooks({});
        dialogResetForTests();
        toolTipsResetForTests();
        smf_ClearSelection();
        entResetForTests();
        utc.restore();
        // The store is taken out of use before it is destroyed, since text lookups would otherwise
        // go to freed memory.
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        keybind_popProfile(recorder());
        GameWindowsFixture::TearDown();
    }
    // Goes straight to the open mode at scale 1, without the growing phase, so screen positions
    // are the window's position plus plain offsets.
    static void open(int window, float width = kW, float height = kH) {
        windowSetMode(window, kWdwOpen);
        windowState(window)->base.scale = 1;
        windowSetDims(window, kX, kY, width, height);
    }
    // One frame of the window with these events, the pointer at (x, y).
    static void draw(int window, std::vector<MouseEvent> events = {}, int x = 0, int y = 0) {
        mouseFrame(x, y, events);
        windowSetCurrent(window);
        if (window == kEmailWindow) emailWindow();
        else if (window == kEmailComposeWindow) emailComposeWindow();
        else if (window == kSmfPopupWindow) smfPopupWindow();
        else newFeaturesWindow();
    }
    static void click(int window, int x, int y) { draw(window, {leftEvent(x, y, kMouseClick)}, x, y); }
    // Three mails: a local one, a global one carrying influence and an item, and the game's own.
    static void threeMails() {
        const uint32_t now = uint32_t(timerSecondsSince2000());
        emailAddLocalHeader(5, 41, "Quillan", "Tea at noon", 4616u * 86400u + 15 * 3600 + 7 * 60);
        emailAddHeader("Roreduzaro", "12", "A gift", "For you <a href='cmd:quit'>here</a>", "inf 150 2 Veraviri_Dawn 0",
                       std::to_string(now - 86400).c_str(), "6");
        emailAddLocalHeader(7, 0, "The Office", "Notice", 4616u * 86400u + 16 * 3600);
    }
    // The centre of button i (0-5) of the mail window's row.
    static std::pair<int, int> button(int i) {
        // The width left after 10 of margins and five gaps of 5 is shared by six buttons: (520 -
        // 35) / 6 = 80.8. Button 0 is centred at x 145 and button 4 at x 488, both at y 462.
        const float cell = (kW - 10 - 25) / 6.0f;
        return {int(kX + 5 + i * (cell + 5) + cell / 2), kY + kH - 18};
    }
};

TEST_F(MailDraw, TheListShowsRowsInDateOrderWithTheirColumns) {
    threeMails();
    open(kEmailWindow);
    draw(kEmailWindow);
    // The second frame checks that nothing is asked for twice.
    draw(kEmailWindow);
    EXPECT_EQ(std::count(rec().lines.begin(), rec().lines.end(), "emailheaders"), 1);
    ASSERT_EQ(emailRows().size(), 3u);
    EXPECT_EQ(emailRows()[0]->id, 5u) << "sorted by date";
    EXPECT_EQ(emailSelectedRow(), 0);
    EXPECT_TRUE(asked("email_attach")) << "the global mail's attachment icon";
    // The reading pane: the header lines of the selected local mail (its text not here yet).
    EXPECT_NE(std::find(rec().lines.begin(), rec().lines.end(), "emailread 5"), rec().lines.end());
    EXPECT_EQ(emailReadingPane(), nullptr) << "no pane until the text arrives";
    uitest::expectSpriteGolden("social_mail_window.txt");
}

TEST_F(MailDraw, TheReadingPaneShowsAForeignBodyWithInertLinksAndTheClaim) {
    threeMails();
    open(kEmailWindow);
    draw(kEmailWindow);
    // Finds the global mail by its kind, because its row depends on the sort order. The draw
    // before this built the rows, the one after it lays out the reading pane for the new
    // selection.
    for (size_t i = 0; i < emailRows().size(); ++i)
        if (emailRows()[i]->kind == kEmailKindGlobal) emailSelectRow(int(i));
    draw(kEmailWindow);
    ASSERT_NE(emailReadingPane(), nullptr);
    // The link's command is still in the text. It does nothing because the block refuses to run
    // it, not because it was cut out.
    EXPECT_NE(emailReadingPane()->text.find("cmd:quit"), std::string::npos);
    EXPECT_FALSE(emailReadingPane()->trustedCommands);
    EXPECT_FALSE(smf_RunCmdLink(emailReadingPane(), "cmd:quit")) << "another player's link runs nothing";
    EXPECT_NE(std::find(rec().drawn.begin(), rec().drawn.end(), "catalogue 2 Veraviri_Dawn 0"), rec().drawn.end());

    // The claim (80 wide, under the catalogue icon's 80): refused on the client when it does not fit.
    const int cx = kX + kW - 8 - 55, cy = kY + 150 + 4 + 8 + 80 + 30;
    rec().fits = false;
    click(kEmailWindow, cx, cy);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "CannotClaimItem");
    // Counts by prefix, so a claim sent with any number would be noticed.
    EXPECT_EQ(std::count_if(rec().lines.begin(), rec().lines.end(),
                            [](const std::string& l) { return l.rfind("gmail_claim", 0) == 0; }),
              0);
    // Removes the refusal before the second click, so it cannot stay in front of the window.
    dialogResetForTests();
    rec().fits = true;
    click(kEmailWindow, cx, cy);
    EXPECT_EQ(rec().lines.back(), "gmail_claim 6");
}

TEST_F(MailDraw, TheButtonRowLocksBelowLevelTenAndActs) {
    threeMails();
    rec().level = 8;
    open(kEmailWindow);
    draw(kEmailWindow);
    const auto [nx, ny] = button(0);
    // No event, just the pointer over New: a locked button still explains itself with a tooltip.
    draw(kEmailWindow, {}, nx, ny);
    ASSERT_TRUE(toolTipShowing());
    click(kEmailWindow, nx, ny);
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwModeNone) << "locked: New does nothing";
    // Delete still works while locked: the first row goes and the next is selected.
    const auto [dx, dy] = button(4);
    click(kEmailWindow, dx, dy);
    EXPECT_EQ(rec().lines.back(), "emaildelete 5");
    draw(kEmailWindow);
    ASSERT_NE(emailSelectedHeader(), nullptr);
    // Id 7 and not 6 follows, because the rows are in date order and the global mail is the
    // newest.
    EXPECT_EQ(emailSelectedHeader()->id, 7u);

    // The window asks for the level again on drawing, so the same button works from the next frame
    // on.
    rec().level = 9;
    draw(kEmailWindow, {}, nx, ny);
    click(kEmailWindow, nx, ny);
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwGrowing);
}

TEST_F(MailDraw, AnotherSortColumnOrdersTheRowsTheActionsSee) {
    threeMails();
    open(kEmailWindow);
    draw(kEmailWindow);
    UIListView* v = emailListView();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->header->sortColumn, listViewFindColumn("EmailDate", v->header.get()));
    // Setting the column changes nothing by itself; the next draw sorts the rows. "@" comes before
    // the letters, which puts the global mail first.
    v->header->sortColumn = listViewFindColumn("EmailFrom", v->header.get());
    draw(kEmailWindow);
    std::vector<std::string> senders;
    for (const EmailHeader* h : emailRows()) senders.push_back(h->sender);
    EXPECT_EQ(senders, (std::vector<std::string>{"@Roreduzaro", "Quillan", "The Office"}));
    // The selection stays on its header; the first row's delete takes the sorted first.
    ASSERT_NE(emailSelectedHeader(), nullptr);
    // The selection follows the mail, not the row number: id 5 was row 0 and is now row 1.
    EXPECT_EQ(emailSelectedHeader()->id, 5u);
    emailSelectRow(0);
    emailAction(kEmailDelete);
    // Row 0 is now the global mail. It comes from another account and its attachment is unclaimed,
    // so deleting it returns it.
    EXPECT_EQ(rec().lines.back(), "gmail_return 6");
}

TEST_F(MailDraw, TheComposeWindowKeepsItsFieldsAndTakesDrops) {
    open(kEmailComposeWindow, 420, 300);
    EmailCompose* c = emailCompose();
    c->subject = "Plans";
    // Marks the subject (field 1) as set from code, so the draw copies it into the edit field.
    // Field 0 is To.
    c->changed[1] = true;
    draw(kEmailComposeWindow);
    EXPECT_TRUE(c->focusGiven);
    EXPECT_EQ(smf_FocusedBlock(), emailComposeField(0)) << "the To field takes the keyboard first";
    EXPECT_EQ(emailComposeField(1)->text, "Plans");

    // Typed text flows back into the mail.
    emailComposeField(0)->text = "Quillan &amp; co";
    draw(kEmailComposeWindow);
    EXPECT_EQ(c->to, "Quillan & co");

    // A dropped enhancement combined once is refused in chat; a clean one is attached and its
    // name fills nothing (the subject is set).
    const int bx = kX + 420 - 8 - 30, by = kY + 20;
    rec().dragging = true;
    rec().dragged.type = kTrayItemType_Enhancement;
    rec().dragged.itemIndex = 3;
    rec().info = {true, true, false, 1, "Veraviri_Edge"};
    draw(kEmailComposeWindow, {leftEvent(bx, by, kMouseUp)}, bx, by);
    EXPECT_EQ(c->attachment.type, kAttachNone);
    // The drag ends although the item was refused, so the item does not stay on the pointer.
    EXPECT_EQ(rec().dragEnds, 1);
    rec().dragging = true;
    // The third flag marks the item as bound to the account. Attaching it replaces the recipient
    // typed above.
    rec().info = {true, true, true, 0, "Veraviri_Edge"};
    draw(kEmailComposeWindow, {leftEvent(bx, by, kMouseUp)}, bx, by);
    EXPECT_EQ(c->attachment.type, kAttachEnhancement);
    EXPECT_EQ(c->attachment.index, 3);
    EXPECT_EQ(c->to, "@") << "account-bound: addressed to the player's own handle";
    // The attachment's picture is looked for after one more frame, with type 5 and index 3 as
    // taken from the dropped item.
    draw(kEmailComposeWindow);
    EXPECT_NE(std::find(rec().drawn.begin(), rec().drawn.end(), "attachment 5 3"), rec().drawn.end());
    uitest::expectSpriteGolden("social_mail_compose.txt");

    // Closing drops the attachment and keeps the texts.
    windowSetMode(kEmailComposeWindow, kWdwClosed);
    draw(kEmailComposeWindow);
    EXPECT_EQ(c->attachment.type, kAttachNone);
    EXPECT_EQ(c->subject, "Plans");
    EXPECT_FALSE(c->focusGiven);
}

TEST_F(MailDraw, CancelEmptiesTheFieldsAndCloses) {
    open(kEmailComposeWindow, 420, 300);
    EmailCompose* c = emailCompose();
    c->to = "Quillan";
    c->body = "text";
    c->attachment = EmailAttachment{kAttachSalvage, 0, 0, 2};
    // One frame before the click, so the fields have taken over the texts that Cancel has to
    // empty.
    draw(kEmailComposeWindow);
    // Cancel lies right of the middle of a window 420 wide: x = 362, y = 380.
    const int cancelX = kX + 210 + 52, y = kY + 300 - 20;
    click(kEmailComposeWindow, cancelX, y);
    EXPECT_EQ(c->to, "");
    EXPECT_EQ(c->body, "");
    EXPECT_EQ(c->attachment.type, kAttachNone);
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwShrinking);
}

TEST_F(MailDraw, ThePopUpShowsOneTabASectionAndOkShowsTheNext) {
    // Two pages wait in the queue. The first has two tab sections and so gets two tabs; the second
    // page is not shown until the first is confirmed.
    ASSERT_TRUE(smfPopupQueue("<tab name=A>First <a href='cmd:quit'>x</a></tab><tab name=B>Second</tab>"));
    ASSERT_TRUE(smfPopupQueue("<tab name=C>Third</tab>"));
    windowSetDims(kSmfPopupWindow, kX, kY, 400, 300);
    windowState(kSmfPopupWindow)->base.scale = 1;
    draw(kSmfPopupWindow);
    ASSERT_NE(smfPopupTabs(), nullptr);
    EXPECT_EQ(uiTabControlCount(smfPopupTabs()), 2);
    EXPECT_EQ(uiTabControlGetCurrentIndex(smfPopupTabs()), 0);
    EXPECT_EQ(std::string(smfPopupShownText()).rfind("First", 0), 0u);
    smfPopupSelectTab(1);
    draw(kSmfPopupWindow);
    EXPECT_STREQ(smfPopupShownText(), "Second");
    uitest::expectSpriteGolden("social_smf_popup.txt");
    // OK, centred at the bottom: x = 300, y = 380. The click takes the first page off the queue,
    // and the draw after it builds the tabs of the next.
    click(kSmfPopupWindow, kX + 200, kY + 300 - 20);
    ASSERT_EQ(smfPopupQueued().size(), 1u);
    draw(kSmfPopupWindow);
    EXPECT_EQ(uiTabControlCount(smfPopupTabs()), 1);
    EXPECT_STREQ(smfPopupShownText(), "Third");
}

TEST_F(MailDraw, AClickOnTheNewFeaturesWindowOpensThePageOrSaysItCannot) {
    NewFeaturesHooks h;
    h.openPage = [] { return rec().pageOpens; };
    newFeaturesSetHooks(h);
    open(kNewFeaturesWindow, 300, 200);
    // The window is 300 wide and ends at x = 400, so x = 600 misses it.
    click(kNewFeaturesWindow, kX + 500, kY + 10);
    EXPECT_EQ(dialogFront(), nullptr) << "a click outside does nothing";
    click(kNewFeaturesWindow, kX + 10, kY + 10);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "NewFeaturesNotAvailable");
    dialogResetForTests();
    // The hook's answer decides the outcome: false brings up the dialog, true means the page
    // opened and nothing more is shown.
    rec().pageOpens = true;
    click(kNewFeaturesWindow, kX + 10, kY + 10);
    EXPECT_EQ(dialogFront(), nullptr);
}

}  // namespace
