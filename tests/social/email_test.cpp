// Mail: the store fed through the map server's and chat server's messages, the date and expiry
// texts, the mail window's actions and the compose window's send checks in their order.
#include "social/email.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "../protocol/gamecmdwriter.h"
#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "protocol/chatclient.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "app/services.h"
#include "protocol/playercmds.h"
#include "protocol/socialcmds.h"
#include "entity/tray.h"
#include "social/emailcompose.h"
#include "social/gifts.h"
#include "social/socialinstall.h"
#include "gamecmdrun.h"
#include "socialfixture.h"
#include "support/packetcopy.h"
#include "support/utczone.h"
#include "ui/uiwindows.h"

namespace {

using chattest::serverLines;
using namespace gcw;

// What the fakes read and write: the player hooks return g_influence and g_level, the dialog and
// chat hooks fill g_mapDialog and g_systemLines. SetUp resets these four for each test. g_info is
// left alone there, because the drop test sets it before each use.
int64_t g_influence = 0;
int g_level = 20;
std::string g_mapDialog;
std::vector<std::string> g_systemLines;
EmailAttachInfo g_info{};

// The server command strings waiting in the input packet.
std::vector<std::string> serverCommands() {
    // Reads from a copy, so the input packet keeps its contents and its cursor. Calling this does
    // not empty the packet: a test that wants just the commands of its next step calls
    // commNewInputPacket() first.
    std::vector<std::string> out;
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength && !p->stream.errorFlags) {
        // Stops at the first entry of another kind, because this loop knows how to read a string
        // payload and nothing else. Commands behind such an entry are not returned.
        if (pktGetBitsPack(p, 1) != CLIENTINP_SVRCMD) break;
        out.push_back(pktGetString(p));
    }
    pktFree(p);
    return out;
}

// Saves four service tables, puts fakes in their place and restores them in TearDown. Mail can
// then be fed in as map server commands (runCommands) or as chat server lines (gmail, receive),
// and its effects read back from serverLines(), serverCommands(), the dialogs and the globals
// above.
class Mail : public socialtest::SocialFixture {
protected:
    GameCmdServices savedGame{};
    PlayerCmdServices savedPlayer{};
    MapLinkServices savedMapLink{};
    ChatServices savedChat{};
    vtrtest::UtcZone utc;

    void SetUp() override {
        SocialFixture::SetUp();
        // Keys with a variable or a translated text are listed here. Other keys come back as
        // themselves, which is why the tests can look for names such as EmailNoRecipientError in a
        // dialog. Listing such a key here would break those checks.
        msLoadFromMemory(store,
                         "\"EmailExpiresString\", \"{Days} days\"\r\n\"EmailForwardBlock\", \"From {Sender}:\"\r\n"
                         "\"EmailBodyTooLong\", \"{Count} over\"\r\n\"EmailRecipientsTooLong\", \"{Count} over\"\r\n"
                         "\"EmailSubjectTooLong\", \"{Count} over\"\r\n\"NewMail\", \"Mail from {Sender}\"\r\n"
                         "\"SystemVeraviri\", \"The Veraviri Office\"\r\n");
        // A message with a placeholder also needs its variable's type, so a new entry with {Count}
        // or {Sender} above needs a line here too.
        msReadTypesFromMemory(store, "\"EmailExpiresString\" {Days, %d}\n\"EmailForwardBlock\" {Sender, %s}\n"
                                     "\"EmailBodyTooLong\" {Count, %d}\n\"EmailRecipientsTooLong\" {Count, %d}\n"
                                     "\"EmailSubjectTooLong\" {Count, %d}\n\"NewMail\" {Sender, %s}\n");
        // The expected date texts are written for UTC. In the machine's own zone the hours, and
        // near midnight the day, would differ.
        utc.set();
        // Both tables are saved before the install calls below, so that TearDown puts back the
        // state from before this fixture.
        savedGame = commGameCmdServices();
        savedPlayer = commPlayerCmdServices();
        emailResetForTests();
        socialCmdsInstallHandlers();
        socialInstallMailAndPopups();
        g_influence = 0;
        // An index counted from 0, so 20 stands for level 21, well above the limit of level 10 for
        // writing mail.
        g_level = 20;
        EmailPlayerHooks h;
        h.levelIndex = [] { return g_level; };
        h.influence = [] { return g_influence; };
        h.accountId = [] { return 77; };
        emailSetPlayerHooks(h);
        emailComposeClear();
        emailCompose()->attachment = EmailAttachment{};
        serverLines().clear();
        g_mapDialog.clear();
        g_systemLines.clear();
        savedMapLink = commMapServices();
        // Starts from the current table and replaces one function, so the other map services keep
        // working during the test.
        MapLinkServices m = savedMapLink;
        m.dialogQueue = [](const MapDialog* d) { g_mapDialog = d->text ? d->text : ""; };
        commSetMapServices(m);
        savedChat = svcChat();
        ChatServices chat = savedChat;
        // The message type goes in front of the text, so one comparison covers both: type 3 with
        // "Mail from Quillan" is recorded as "3:Mail from Quillan".
        chat.systemMessage = [](const char* text, int type) { g_systemLines.push_back(std::to_string(type) + ":" + text); };
        svcSetChat(chat);
    }
    void TearDown() override {
        emailResetForTests();
        emailComposeClear();
        commSetGameCmdServices(savedGame);
        commSetPlayerCmdServices(savedPlayer);
        commSetMapServices(savedMapLink);
        svcSetChat(savedChat);
        // Tests leave the compose window growing, shrinking or open. The mode is written straight
        // into the window's state, so the next test starts with a window that was never opened.
        windowState(kEmailComposeWindow)->base.mode = kWdwModeNone;
        utc.restore();
        SocialFixture::TearDown();
    }
    static bool runCommands(const std::vector<Command>& commands) { return socialtest::runGameCommands(commands); }
    // Builds one entry of SERVER_SEND_EMAIL_HEADERS. The fields have no names on the wire, so
    // their order and widths have to match what the client's receiver reads. Id, sender id and
    // date take 32 bits, which lets a test use ids from 2^31 up.
    static Fields header(uint32_t id, int senderId, const std::string& sender, const std::string& subject,
                         uint32_t date) {
        return Fields{bits(1, 1), bits(32, id), bits(1, 0), bits(32, uint32_t(senderId)), str(sender), str(subject),
                      bits(32, date)};
    }
    // The entry count is written ahead of the entries, taken from the list itself, so the two
    // cannot disagree.
    static Command headers(bool summary, std::initializer_list<Fields> entries) {
        Fields f{pack(1, summary ? 1 : 0), pack(1, uint32_t(entries.size()))};
        for (const Fields& e : entries) f.insert(f.end(), e.begin(), e.end());
        return {SERVER_SEND_EMAIL_HEADERS, f};
    }
    // Delivers a global mail as the chat server's "Gmail" line, where numbers travel as decimal
    // text. ASSERT_TRUE needs a function returning void and leaves just this helper, so after a
    // failure the calling test still runs on.
    static void gmail(const char* handle, const char* senderId, const char* subject, const char* body,
                      const char* attachment, const char* date, const char* number) {
        ASSERT_TRUE(receive({"Gmail", handle, senderId, subject, body, attachment, date, number}));
    }
    // No dialog, or one without text, gives an empty string, so callers can compare without
    // checking for null.
    static std::string dialogText() {
        Dialog* d = dialogFront();
        return d && d->text ? d->text : "";
    }
    // Sets the four text fields and leaves the attachment as it was, so influence is the one thing
    // attached unless a test adds an item.
    static void compose(const char* to, const char* subject, const char* influence, const std::string& body) {
        EmailCompose* c = emailCompose();
        c->to = to;
        c->subject = subject;
        c->influence = influence;
        c->body = body;
    }
};

TEST_F(Mail, HeadersArriveByIdAndKindThroughTheMapServer) {
    // The subject arrives with an HTML entity and is stored decoded, "&amp;" becoming "&". Id 6
    // has sender id 0 and still keeps its plain name, as it comes from the map server and not as a
    // "Gmail" line.
    ASSERT_TRUE(runCommands({headers(false, {header(5, 41, "Quillan", "Tea &amp; cake", 100),
                                              header(6, 0, "Ovarendi", "Second", 200)})}));
    ASSERT_EQ(emailHeaders().size(), 2u);
    const EmailHeader* h = emailHeaders()[0];
    EXPECT_EQ(h->id, 5u);
    EXPECT_EQ(h->senderId, 41);
    EXPECT_EQ(h->sender, "Quillan");
    EXPECT_EQ(h->subject, "Tea & cake");
    EXPECT_EQ(h->date, 100u);
    EXPECT_EQ(h->kind, kEmailKindLocal);
    EXPECT_EQ(g_systemLines, (std::vector<std::string>{"3:Mail from Quillan", "3:Mail from Ovarendi"}));

    // The same number again updates in place; a global mail of that number is another header.
    ASSERT_TRUE(runCommands({headers(true, {header(5, 41, "Quillan", "Changed", 300)})}));
    // Number 5 now exists twice, once per kind, so the count goes from 2 to 3. Lookups need both
    // the number and the kind. The "@" before the handle is added on arrival, and the body is
    // available at once because it came in the same line.
    gmail("Roreduzaro", "12", "Global", "Hello", "", "400", "5");
    ASSERT_EQ(emailHeaders().size(), 3u);
    EXPECT_EQ(emailHeaders()[0]->subject, "Changed");
    EXPECT_EQ(emailHeaders()[2]->kind, kEmailKindGlobal);
    EXPECT_EQ(emailHeaders()[2]->sender, "@Roreduzaro");
    EXPECT_EQ(emailGetMessage(5, kEmailKindGlobal)->body, "Hello");

    // A sender id of 0 shows the handle translated as a message key.
    gmail("SystemVeraviri", "0", "Notice", "x", "", "1", "9");
    EXPECT_EQ(emailHeaders().back()->sender, "The Veraviri Office");
}

TEST_F(Mail, LocalTextsAreAskedForOnceAndKeptByNumber) {
    // 3000000000 lies above 2^31, where a signed 32-bit form of the id turns negative. Id 8 is
    // there for a text that arrives without having been asked for.
    ASSERT_TRUE(runCommands({headers(true, {header(3000000000u, 41, "Quillan", "Big", 100), header(8, 41, "Q", "S", 1)})}));
    EmailMessage* m = emailGetMessage(3000000000u, kEmailKindLocal);
    ASSERT_NE(m, nullptr);
    // The id is written as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296. The
    // reply carries the same 32 bits, so it still finds the header.
    EXPECT_EQ(serverLines(), (std::vector<std::string>{"emailread -1294967296"}));
    emailGetMessage(3000000000u, kEmailKindLocal);
    EXPECT_EQ(serverLines().size(), 1u) << "asked once";
    // A number from 2^31 up finds its text: headers and texts use one form of the id.
    ASSERT_TRUE(runCommands({{SERVER_SEND_EMAIL_MESSAGE,
                              {bits(32, 3000000000u), str("Body\\qtext"), pack(1, 2), str("Vera\\sviri"), str("Quillan")}},
                             {SERVER_SEND_EMAIL_MESSAGE, {bits(32, 8), str("never asked"), pack(1, 0)}},
                             {SERVER_SEND_EMAIL_MESSAGE, {bits(32, 99), str("no header"), pack(1, 0)}}}));
    // m was fetched before the text came and is filled in place. Both strings are unescaped on
    // arrival, \q to a double quote and \s to an apostrophe, and the other recipients are joined
    // with "; ".
    EXPECT_EQ(m->body, "Body\"text");
    EXPECT_EQ(m->others, "Vera'viri; Quillan");
    EXPECT_EQ(emailGetMessage(8, kEmailKindLocal)->body, "") << "a text never asked for is dropped";
}

// The attachment text is a word that is skipped, then the influence, then the item name up to the
// end of the text. Missing parts come out as 0 and an empty name.
TEST_F(Mail, AttachmentTextsAndClaims) {
    const struct {
        const char* text;
        int64_t influence;
        const char* item;
    } cases[] = {
        {"word 500 Golden Mirror of Ixatrel", 500, "Golden Mirror of Ixatrel"},
        {"word 500", 500, ""},
        {"word", 0, ""},
        {"", 0, ""},
        {"word 999999999999999999999999999999 x", INT64_MAX, "x"},  // saturated, no overflow
    };
    for (const auto& c : cases) {
        // Start values that no case expects, so an output the parser failed to write shows up as a
        // mismatch.
        int64_t influence = -1;
        std::string item = "?";
        emailParseAttachment(c.text, &influence, &item);
        EXPECT_EQ(influence, c.influence) << c.text;
        EXPECT_EQ(item, c.item) << c.text;
    }
    gmail("Roreduzaro", "12", "Gift", "b", "inf 150 Mirror", "100", "3000000001");
    EXPECT_EQ(emailHeaders()[0]->id, 3000000001u);
    // The claim names its mail by a decimal number above 2^31 and empties both halves of the
    // attachment. The header itself stays in the list.
    ASSERT_TRUE(receive({"GmailClaim", "3000000001", "x"}));
    EXPECT_EQ(emailHeaders()[0]->influence, 0);
    EXPECT_EQ(emailHeaders()[0]->itemName, "");
}

TEST_F(Mail, DateTextUsesTheTwelveHourClock) {
    // 2012-08-21 is 4616 days after 2000-01-01.
    const uint32_t day = 4616u * 86400u;
    // The clock's edges: hour 0 is shown as 12 AM and hour 12 as 12 PM, while 15:07 becomes 3:07
    // PM. A date of 0 means no date and gives an empty text, not the first day of 2000.
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, ""},
        {day + 15 * 3600 + 7 * 60, "08/21/12 3:07 PM"},
        {day + 12 * 3600, "08/21/12 12:00 PM"},
        {day + 12 * 3600 + 30 * 60, "08/21/12 12:30 PM"},
        {day + 60, "08/21/12 12:01 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(emailFormatDate(c.seconds), c.text) << c.seconds;
}

// Mail lives 60 days, and days left are whole days. At an age of 59 days 23 hours one hour
// remains, which counts as 0. At 61 days the difference is -1 and is held at 0; unsigned
// arithmetic would wrap it to a huge number.
TEST_F(Mail, ExpiryCountsSignedDaysLeft) {
    const uint32_t now = 400000000u;
    const struct {
        int64_t age;
        int64_t days;
    } cases[] = {{0, 60}, {59 * 86400 + 23 * 3600, 0}, {61 * 86400, 0}, {200 * 86400, 0}, {86400, 59}};
    for (const auto& c : cases) EXPECT_EQ(emailDaysLeft(uint32_t(now - c.age), now), c.days) << c.age;
    // Same date, different kind (the last field). The local mail gets no expiry text although its
    // age would give 60 days, as that text belongs to global mail.
    EmailHeader local{"Quillan", "s", "", now, 1, 41, 0, 0};
    EmailHeader global{"@Quillan", "s", "", now, 1, 41, 0, 1};
    EXPECT_EQ(emailExpiryText(local, now), "");
    EXPECT_EQ(emailExpiryText(global, now), "60 days");
}

TEST_F(Mail, TheInboxIsFullAtTwentyAndHeadersAreAskedAgainAfterAClear) {
    // One below the limit. With 19 headers the send command still goes out to the map server
    // unchanged; the twentieth header makes the client refuse it.
    for (uint32_t i = 1; i <= 19; ++i) emailAddLocalHeader(i, 41, "Q", "S", i);
    cmdParseDefault("emailsend \"Quillan\" \"Hi\" text");
    EXPECT_EQ(serverCommands(), (std::vector<std::string>{"emailsend \"Quillan\" \"Hi\" text"}));
    emailAddLocalHeader(20, 41, "Q", "S", 20);
    // Without a new packet the first command would still be in it and the check for an empty list
    // would fail.
    commNewInputPacket();
    cmdParseDefault("emailsend \"Quillan\" \"Hi\" text");
    EXPECT_TRUE(serverCommands().empty());
    EXPECT_EQ(g_mapDialog, "EmailInboxFull");

    // Drawing twice asks for the headers once. emailClearAll() forgets that the request was made,
    // so the next draw asks again.
    emailWindow();
    emailWindow();
    EXPECT_EQ(std::count(serverLines().begin(), serverLines().end(), "emailheaders"), 1);
    emailClearAll();
    EXPECT_TRUE(emailHeaders().empty());
    emailWindow();
    EXPECT_EQ(std::count(serverLines().begin(), serverLines().end(), "emailheaders"), 2);
}

TEST_F(Mail, ButtonsLockBelowLevelTenAndFollowTheSender) {
    emailAddLocalHeader(1, 0, "The Office", "System", 1);
    // Drawing builds the rows and selects one. The reply and report checks below depend on the
    // selected mail's sender, so this has to come first.
    emailWindow();
    g_level = 8;  // level 9
    for (int bit : {kEmailNew, kEmailReply, kEmailReplyAll, kEmailForward}) EXPECT_FALSE(emailActionEnabled(bit)) << bit;
    EXPECT_TRUE(emailActionEnabled(kEmailDelete));
    g_level = 9;
    // Level 10 unlocks New and Forward for this mail too. Reply and the spam report stay off
    // because sender id 0 is no player.
    EXPECT_TRUE(emailActionEnabled(kEmailNew));
    EXPECT_TRUE(emailActionEnabled(kEmailForward));
    EXPECT_FALSE(emailActionEnabled(kEmailReply)) << "the game's own mail cannot be answered";
    EXPECT_FALSE(emailActionEnabled(kEmailReportSpammer));

    // A global mail with an attachment from someone else is returned; once claimed it is
    // deleted by its negated number.
    emailResetForTests();
    // Installs hooks again after the reset, in member order: level index, influence, account id,
    // then two left null. The account is 77 and the mail's sender is 12, so the mail counts as
    // someone else's.
    emailSetPlayerHooks(EmailPlayerHooks{[] { return 20; }, nullptr, [] { return 77; }, nullptr, nullptr});
    // 2^31 is the smallest id that turns negative as a signed 32-bit number, hence the minus sign
    // in the return command below.
    gmail("Roreduzaro", "12", "Gift", "b", "inf 150", "100", "2147483648");
    emailWindow();
    EXPECT_STREQ(emailDeleteCaption(), "ReturnToSender");
    emailAction(kEmailDelete);
    EXPECT_EQ(serverLines().back(), "gmail_return -2147483648");
    gmail("Roreduzaro", "12", "Gift", "b", "inf 150", "100", "2147483648");
    ASSERT_TRUE(receive({"GmailClaim", "2147483648", ""}));
    emailWindow();
    EXPECT_STREQ(emailDeleteCaption(), "DeleteString");
    emailAction(kEmailDelete);
    // Read as a signed 32-bit number the id is -2147483648. Its negation, 2147483648, does not fit
    // into 32 bits, so it has to be widened before the sign is changed.
    EXPECT_EQ(serverLines().back(), "emaildelete 2147483648") << "negated in 64 bits";
}

TEST_F(Mail, DeletingMovesTheSelectionAndReportsRunFirst) {
    // Dates rise with the ids, so rows 0 to 2 hold ids 1 to 3, with sender ids 41 to 43.
    for (uint32_t i = 1; i <= 3; ++i) emailAddLocalHeader(i, 40 + int(i), ("S" + std::to_string(i)).c_str(), "x", i);
    emailWindow();
    emailSelectRow(2);
    // One action sends two commands. The ignore command needs the sender's id and name, so it goes
    // out before the delete removes the header.
    emailAction(kEmailReportSpammer);
    EXPECT_EQ(serverLines()[serverLines().size() - 2], "ignore_spammer_auth 43, \"S3\"");
    EXPECT_EQ(serverLines().back(), "emaildelete 3");
    emailWindow();
    ASSERT_NE(emailSelectedHeader(), nullptr);
    EXPECT_EQ(emailSelectedHeader()->id, 2u) << "the last row's removal selects the one before";
    // The rows are now ids 1 and 2. Deleting row 0 leaves id 2, which takes over the selection.
    emailSelectRow(0);
    emailAction(kEmailDelete);
    emailWindow();
    ASSERT_NE(emailSelectedHeader(), nullptr);
    EXPECT_EQ(emailSelectedHeader()->id, 2u) << "otherwise the one after";
    emailAction(kEmailDelete);
    // Rebuilds the rows without drawing. With no mail left the selected header is null, so callers
    // have to check for it.
    emailRebuildRows();
    EXPECT_EQ(emailSelectedHeader(), nullptr);

    // A sender's "$$" stays inside one quoted argument.
    emailAddLocalHeader(9, 0, "Q$$quit", "x", 9);
    emailWindow();
    ASSERT_NE(emailSelectedHeader(), nullptr);
    serverLines().clear();
    emailAction(kEmailDelete);
    // The same mail again, now with a player's id, because the report is disabled for sender id 0.
    emailAddLocalHeader(9, 5, "Q$$quit", "x", 9);
    emailWindow();
    emailAction(kEmailReportSpammer);
    EXPECT_EQ(serverLines(), (std::vector<std::string>{"emaildelete 9", "ignore_spammer_auth 5, \"Q$$quit\"",
                                                       "emaildelete 9"}));
}

TEST_F(Mail, RepliesAndForwardsFillTheComposeWindow) {
    gmail("Roreduzaro", "12", "RE: Fw: Plans", "Meet at the pier$$quit", "", "100", "4");
    emailWindow();
    emailAction(kEmailReply);
    EmailCompose* c = emailCompose();
    EXPECT_EQ(c->to, "@Roreduzaro");
    // The prefix is matched without regard to case: "RE: " goes, "Re: " is put in front, and the
    // inner "Fw: " stays. Forwarding below works the same way, which gives "Fw: Fw: Plans".
    EXPECT_EQ(c->subject, "Re: Fw: Plans") << "one prefix removed";
    EXPECT_EQ(c->body, "<br>----<br>From @Roreduzaro:<br>Meet at the pier$$quit<br>----<br>");
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwGrowing);

    // Sent back, the quoted "$$" is escaped and runs nothing for the replier.
    g_influence = 0;
    // With no influence and no item attached, the plain "emailsend" form is expected below.
    c->influence = "";
    commNewInputPacket();
    ASSERT_TRUE(emailSendCheck());
    const std::vector<std::string> sent = serverCommands();
    ASSERT_EQ(sent.size(), 1u);
    // rfind with position 0 tests for a prefix. The name is wrapped in escaped quotes and followed
    // by a blank, all inside one quoted argument.
    EXPECT_EQ(sent[0].rfind("emailsend \"\\q@Roreduzaro\\q \" \"Re: Fw: Plans\" ", 0), 0u) << sent[0];
    EXPECT_EQ(sent[0].find("$"), std::string::npos);

    emailAction(kEmailForward);
    EXPECT_EQ(c->to, "");
    EXPECT_EQ(c->subject, "Fw: Fw: Plans");
    EXPECT_EQ(c->body, "From @Roreduzaro:<br>Meet at the pier$$quit");

    // The quoted body is cut to 1950 whole characters.
    const std::string accented = "\xC3\xA9";
    std::string longBody;
    for (int i = 0; i < 2000; ++i) longBody += accented;
    EXPECT_EQ(emailCutBody(longBody, kEmailQuoteMax).size(), size_t(2 * kEmailQuoteMax));
    EXPECT_EQ(emailCutBody("short", kEmailQuoteMax), "short");
}

TEST_F(Mail, ReplyToAllAddsTheSenderUnlessListed) {
    emailAddLocalHeader(7, 41, "Quillan", "Plans", 1);
    emailWindow();
    // Asks for the text. Without this call the message fed in next would be dropped as never asked
    // for, and the reply would have no other recipients to list.
    emailGetMessage(7, kEmailKindLocal);
    ASSERT_TRUE(runCommands({{SERVER_SEND_EMAIL_MESSAGE, {bits(32, 7), str("b"), pack(1, 2), str("Ovarendi"), str("Kovumane")}}}));
    emailAction(kEmailReplyAll);
    EXPECT_EQ(emailCompose()->to, "Quillan; Ovarendi; Kovumane");
    // A second text for the same mail replaces the first. The sender now appears as "quillan" in
    // the list; the comparison ignores case, so "Quillan" is not added again.
    ASSERT_TRUE(runCommands({{SERVER_SEND_EMAIL_MESSAGE, {bits(32, 7), str("b"), pack(1, 2), str("quillan"), str("Kovumane")}}}));
    emailAction(kEmailReplyAll);
    EXPECT_EQ(emailCompose()->to, "quillan; Kovumane");
}

// Each row breaks one rule or sits on its limit. 1000000000 is above both the cap and the balance
// of 5000 and reports the cap, which shows that the cap is tested first. A subject made of quotes
// counts as empty, a negative amount is refused as not enough influence, and the limit of 20
// characters on a name does not apply after "@".
TEST_F(Mail, SendChecksInTheirOrder) {
    g_influence = 5000;
    const std::string name20(20, 'v'), name21(21, 'v');
    const struct {
        std::string to;
        const char* subject;
        const char* influence;
        std::string body;
        const char* refusal;  // null: sent
    } cases[] = {
        {" ; ;", "s", "", "b", "EmailNoRecipientError"},
        {"Quillan", "\"\"", "", "b", "EmailNoSubjectError"},
        {"Quillan", "s", "-5", "b", "EmailNotEnoughInfluence"},
        {"Quillan", "s", "1000000000", "b", "EmailInfluenceCap"},
        {"Quillan", "s", "99999999999999999999999999999999", "b", "EmailInfluenceCap"},
        {"Quillan", "s", "5001", "b", "EmailNotEnoughInfluence"},
        {name21, "s", "", "b", "EmailRecipientTooLongError"},
        {"@" + name21, "s", "", "b", nullptr},
        {name20, "s", "", "b", nullptr},
        {"Quillan, Ovarendi", "s", "100", "b", nullptr},
        {"Quillan; Ovarendi; Kovumane", "s", "100", "b", "EmailAttachmentsOnlyGetOneSender"},
        {"Quillan; Ovarendi; Kovumane", "s", "", "b", nullptr},
        {"Quillan", "s", "", "  ", "EmailMissingBody"},
        {"Quillan", "s", "", std::string(3900, 'b'), "EmailBodyTooLong 1"},
        {"Quillan", "s", "", std::string(600, 'b'), nullptr},
    };
    for (const auto& c : cases) {
        // Clears the last case's dialog and command, so a refusal or a send cannot be mistaken for
        // this row's.
        dialogResetForTests();
        commNewInputPacket();
        compose(c.to.c_str(), c.subject, c.influence, c.body);
        const bool sent = emailSendCheck();
        EXPECT_EQ(sent, c.refusal == nullptr) << c.to << " / " << c.influence;
        if (c.refusal) {
            // A refusal written with a blank, such as "EmailBodyTooLong 1", is a message with a
            // count. The store gives it a text of its own, so the dialog reads "1 over" and not
            // the key.
            const std::string want = std::string(c.refusal).find(' ') != std::string::npos ? "1 over" : c.refusal;
            EXPECT_NE(dialogText().find(want), std::string::npos) << c.refusal << " got " << dialogText();
            EXPECT_TRUE(serverCommands().empty());
        } else {
            EXPECT_EQ(serverCommands().size(), 1u) << c.to;
        }
    }
}

TEST_F(Mail, OverCountsAndCommandForms) {
    // Six names of 20 escape to 150 characters ("\\q", name, "\\q", blank); with a subject of 70
    // and a body of 800 the whole is 61 over.
    std::string six;
    // Six names, each closed by ";". The last separator adds no empty seventh name: 6 * (2 + 20 +
    // 2 + 1) = 150.
    for (char c = 'a'; c < 'g'; ++c) six += std::string(20, c) + ";";
    // 150 + 70 + 800 = 1020, and 61 over means that names, subject and body together may take 959
    // characters.
    compose(six.c_str(), std::string(70, 's').c_str(), "", std::string(800, 'b'));
    EXPECT_FALSE(emailSendCheck());
    EXPECT_EQ(dialogText(), "61 over");
    const struct {
        int subject, body;
        const char* text;
    } cases[] = {{80, 10, "1 over"}, {79, 10, nullptr}, {10, 3900, "1 over"}, {10, 3899, "2963 over"}};
    // A subject may have 79 characters and a body 3899, each checked before the total. In the last
    // row "@Quillan" escapes to 13, so 13 + 10 + 3899 = 3922, which is 2963 over 959. One more
    // character in the body reports that field's own "1 over" instead.
    for (const auto& c : cases) {
        dialogResetForTests();
        compose("@Quillan", std::string(size_t(c.subject), 's').c_str(), "", std::string(size_t(c.body), 'b'));
        EXPECT_EQ(emailSendCheck(), c.text == nullptr) << c.subject << " " << c.body;
        if (c.text) {
            EXPECT_EQ(dialogText(), c.text) << c.subject << " " << c.body;
        }
    }

    // Influence or an item switches to the longer command, whose three numbers are influence, type
    // and index. An inspiration has no single index, so its set 2 and power 3 are sent as 23. The
    // salvage form ends with a blank after the body, and the comparison includes it.
    const EmailAttachment none{}, insp{kAttachInspiration, 2, 3, 0}, salvage{kAttachSalvage, 0, 0, 14};
    EXPECT_EQ(emailSendCommand("\"Q\" ", "S", 0, "B", none), "emailsend \"\"Q\" \" \"S\" B");
    EXPECT_EQ(emailSendCommand("\"Q\" ", "S", 40, "B", none), "emailsendattachment \"\"Q\" \" \"S\" 40 0 0 B");
    EXPECT_EQ(emailSendCommand("\"Q\" ", "S", 0, "B", insp), "emailsendattachment \"\"Q\" \" \"S\" 0 2 23 B");
    EXPECT_EQ(emailSendCommand("\"Q\" ", "S", 0, "B", salvage), "emailsendattachment \"\"Q\" \" \"S\" 0 11 14 B ");
}

TEST_F(Mail, TheServersAnswerClosesOrShowsItsText) {
    // Opened first, since the two answers differ in what they do to an open window: a 0 leaves it
    // open so the text can be changed, a 1 starts closing it.
    windowSetMode(kEmailComposeWindow, kWdwOpen);
    ASSERT_TRUE(runCommands({{SERVER_SEND_EMAIL_MESSAGE_STATUS, {pack(1, 0), str("NoSuchVeraviri")}}}));
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwOpen);
    ASSERT_TRUE(runCommands({{SERVER_SEND_EMAIL_MESSAGE_STATUS, {pack(1, 1)}}}));
    EXPECT_EQ(windowGetMode(kEmailComposeWindow), kWdwShrinking);
}

TEST_F(Mail, DropsOnTheAttachmentBoxFollowTheirKindsRules) {
    // The first two flags are present and tradeable; the number after the third counts
    // combinations. An inspiration is refused in a dialog, the other kinds in chat, marked by
    // "15:". A power cannot be mailed at all and is refused without a text.
    const struct {
        int type;
        EmailAttachInfo info;
        bool attached;
        const char* refusal;  // chat line or dialog text
    } cases[] = {
        {kTrayItemType_Inspiration, {true, false, false, 0, "Dawn"}, false, "EmailAttachmentsCantSendUntradeableItems"},
        {kTrayItemType_Inspiration, {false, true, false, 0, "Dawn"}, false, "EmailAttachmentsCantSendUntradeableItems"},
        {kTrayItemType_Inspiration, {true, true, false, 0, "Dawn"}, true, nullptr},
        {kTrayItemType_Enhancement, {true, false, false, 0, "Edge"}, false, "15:CannotTradeEnhancement"},
        {kTrayItemType_Enhancement, {true, true, false, 1, "Edge"}, false, "15:CantEmailCombined"},
        {kTrayItemType_Salvage, {true, false, false, 0, "Gear"}, false, "15:CannotTradeSalvage"},
        {kTrayItemType_Salvage, {true, true, false, 0, "Gear"}, true, nullptr},
        {kTrayItemType_Recipe, {true, false, false, 0, "Plan"}, false, "15:CannotTradeRecipe"},
        {kTrayItemType_Power, {true, true, false, 0, "Power"}, false, nullptr},
    };
    // Copies the hooks SetUp installed and adds one, so level, influence and account keep their
    // answers.
    EmailPlayerHooks h = emailPlayerHooks();
    h.attachInfo = [](int, int, int, int, EmailAttachInfo* out) {
        *out = g_info;
        return g_info.present;
    };
    emailSetPlayerHooks(h);
    for (const auto& k : cases) {
        emailCompose()->attachment = EmailAttachment{};
        // The item's name is taken over when the subject is empty, so a name left by an earlier
        // row would hide a failure.
        emailCompose()->subject.clear();
        dialogResetForTests();
        notices->lines.clear();
        g_info = k.info;
        TrayObj obj{};
        obj.type = k.type;
        const GiftObject o = giftObjectOfTray(&obj);
        EXPECT_EQ(emailComposeAttach(EmailAttachment{o.type, o.iset, o.ipow, o.index}), k.attached) << k.type;
        EXPECT_EQ(emailCompose()->attachment.type != kAttachNone, k.attached) << k.type;
        if (k.attached) {
            EXPECT_EQ(emailCompose()->subject, k.info.displayName) << "an empty subject takes the name";
        }
        if (k.refusal) {
            const std::string want = k.refusal;
            // The number is a marker in this table: it is cut off and just the text behind it is
            // looked for in the chat lines. Without the marker the dialog has to match in full.
            const bool inChat = want.rfind("15:", 0) == 0 && anyLineHas(notices, want.substr(3));
            const bool inDialog = dialogFront() && want == dialogFront()->text;
            EXPECT_TRUE(inChat || inDialog) << k.refusal;
        }
    }
}

}  // namespace
