// Lists and panels: friends by packet freshness, e-mail, the information window, search
// results, the browser text, contact panels, pets and the arena pet picker, base interaction
// and raid state.
#include "protocol/socialcmds.h"

#include "gamecmdtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using namespace gcw;
using maptest::rec;

namespace {

// Encodes list and panel commands field by field, runs them through the command loop and compares
// the fixture's recorded calls and the stored lists. Commands follow one another in the packet
// without a gap, so a handler must read all its fields even when it keeps none of them. Several
// tests therefore place a second command behind a refused one and check that it still arrives.
// Friend lists also depend on the packet id given to runOk, as entries remember which packet set
// them.
class Social : public GameCmdTest {};

// A friend entry on the wire: present, id, online, name, class, origin (and the map when online).
Fields friendEntry(uint32_t id, bool online, const std::string& name, uint32_t cls, uint32_t origin,
                   uint32_t map = 0, const std::string& mapName = "") {
    Fields f{bits(1, 1), pack(1, id), bits(1, online ? 1 : 0), str(name), pack(1, cls), pack(1, origin)};
    // The map fields exist for online friends only; sent for an offline one, they would be read as
    // the next entry.
    if (online) f.insert(f.end(), {pack(1, map), str(mapName)});
    return f;
}

// A count of ~0u means the number of entries given; another value is sent as it is.
Command friends(bool full, std::initializer_list<Fields> entries, uint32_t count = ~0u) {
    Fields f{pack(1, full ? 1 : 0), pack(1, count == ~0u ? uint32_t(entries.size()) : count)};
    for (const Fields& e : entries) f.insert(f.end(), e.begin(), e.end());
    return {SERVER_SEND_FRIENDS, f};
}

TEST_F(Social, FriendsTakeOnlyNewerPackets) {
    // The middle entry is a single 0 bit, an empty slot. It still takes its place: the count is 3
    // and Roreduzaro lands at index 2.
    runOk({friends(true, {friendEntry(11, true, "Veraviri", 0, 1, 42, "Ixatrel Bay"), {bits(1, 0)},
                          friendEntry(12, false, "Roreduzaro", 1, 0)})},
          10);
    FriendList& list = game().friends;
    EXPECT_EQ(list.count, 3);
    // At least three, not exactly: the vector may be longer than count. Further down count falls
    // to 1 while entries[2] keeps its content.
    ASSERT_GE(list.entries.size(), 3u);
    EXPECT_STREQ(list.entries[0].name, "Veraviri");
    EXPECT_EQ(list.entries[0].mapId, 42);
    EXPECT_STREQ(list.entries[0].mapName, "Ixatrel Bay");
    EXPECT_STREQ(list.entries[0].className, "Blaster");
    EXPECT_STREQ(list.entries[0].origin, "Magic");
    EXPECT_EQ(list.entries[0].packetId, 10u);
    EXPECT_STREQ(list.entries[2].className, "Tanker");

    // An older packet than the last full list changes nothing, and the command after it is read.
    runOk({friends(false, {friendEntry(11, false, "Changed", 1, 1)}, 1), {SERVER_UPDATE_RAID_STATE, {pack(1, 3)}}}, 9);
    EXPECT_STREQ(list.entries[0].name, "Veraviri");
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(raidState(), 3);

    // A newer one updates; a negative index keeps the class and the origin.
    runOk({friends(false, {friendEntry(11, false, "Veraviri", ~0u, ~0u)})}, 11);
    EXPECT_EQ(list.entries[0].online, 0);
    EXPECT_STREQ(list.entries[0].className, "Blaster");
    EXPECT_STREQ(list.entries[0].origin, "Magic");
    EXPECT_EQ(list.count, 1);

    // A full list from an older packet is taken, but an entry that a newer packet set stops the
    // storing there: the entries after it are read and dropped.
    runOk({friends(true, {friendEntry(21, false, "Ovarendi", 0, 0), friendEntry(22, false, "Quillan", 0, 0),
                          friendEntry(23, false, "Kovumane", 0, 0)})},
          10);
    EXPECT_STREQ(list.entries[0].name, "Veraviri") << "set by packet 11";
    EXPECT_STREQ(list.entries[2].name, "Roreduzaro") << "after the stale entry nothing is stored";
    EXPECT_EQ(called("friendRefresh"), true);

    // Without a player entity the list is read and nothing is kept.
    game().hasFriends = false;
    // Passing runOk is the whole check: the entry, map fields included, is read with nowhere to
    // put it.
    runOk({friends(true, {friendEntry(31, true, "Ixatrel", 0, 0, 1, "Bay")})}, 20);
}

TEST_F(Social, MailHeadersMessagesAndStatus) {
    useMessages("\"NewMail\", \"Mail from {Sender}\"\r\n\"EmailCountOne\", \"One message\"\r\n"
                "\"EmailCount\", \"{Count} messages\"\r\n",
                "\"NewMail\" {Sender, %s}\n\"EmailCount\" {Count, %d}\n");
    auto header = [](uint32_t id, const std::string& sender, const std::string& subject) {
        return Fields{bits(1, 1), bits(32, id), bits(1, 1), bits(32, 5000), str(sender), str(subject), bits(32, 7)};
    };
    Fields initialOne{pack(1, 1), pack(1, 1)};
    // The sender holds two backslashes on the wire and is shown with one; the subject's HTML
    // entities become plain characters.
    const Fields h1 = header(1, "Vera\\\\viri", "Tea &amp; cake &lt;now&gt;");
    initialOne.insert(initialOne.end(), h1.begin(), h1.end());
    runOk({{SERVER_SEND_EMAIL_HEADERS, initialOne}});
    EXPECT_TRUE(called("emailHeader 1 5000 Vera\\viri|Tea & cake <now> 7 1"));
    // The initial list gives one summary line instead of a line per mail, with a wording of its
    // own for exactly one message.
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"3:One message"})) << "no new-mail line for the initial list";

    rec().chat.clear();
    // Not an initial list: every header present gets a line, and the empty slot in the middle gets
    // none, so three slots make two lines.
    Fields news{pack(1, 0), pack(1, 3)};
    for (const Fields& h : {header(2, "Quillan", "Hi"), Fields{bits(1, 0)}, header(3, "Ovarendi", "Yo")})
        news.insert(news.end(), h.begin(), h.end());
    runOk({{SERVER_SEND_EMAIL_HEADERS, news}});
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"3:Mail from Quillan", "3:Mail from Ovarendi"}));

    rec().chat.clear();
    // The summary takes the number sent, not the headers found: two empty slots still read "2
    // messages".
    Fields initialMany{pack(1, 1), pack(1, 2), bits(1, 0), bits(1, 0)};
    runOk({{SERVER_SEND_EMAIL_HEADERS, initialMany}});
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"3:2 messages"}));

    // The body has a backslash and an n on the wire, shown as a line break, and the two recipients
    // are joined with "; ". A status of 1 ends there; a status of 0 is followed by a text, which
    // goes into a box.
    runOk({{SERVER_SEND_EMAIL_MESSAGE, {bits(32, 9), str("Line\\none"), pack(1, 2), str("Veraviri"), str("Quillan")}},
           {SERVER_SEND_EMAIL_MESSAGE_STATUS, {pack(1, 1)}},
           {SERVER_SEND_EMAIL_MESSAGE_STATUS, {pack(1, 0), str("NoSuchPlayer")}}});
    EXPECT_TRUE(called("emailMessage 9 Line\none|Veraviri; Quillan"));
    EXPECT_TRUE(called("emailSent"));
    EXPECT_EQ(lastDialog().text, "NoSuchPlayer");
    EXPECT_EQ(lastDialog().flags, kMapDialogFlagKeep);
}

TEST_F(Social, TheInformationWindow) {
    // The first bit says whether anything was found, the second whether it is a player or salvage,
    // and then comes the id. The two shorter commands below take the other branches.
    Fields player{bits(1, 1), bits(1, 1), pack(1, 77)};
    // Each statistic is ten times its index, so one read too few or too many shows up: index 27
    // must hold 270.
    for (int i = 0; i < kInfoStatCount; ++i) player.push_back(au(uint32_t(i * 10)));
    // Two sections, each a bit, a title and a text. The title of 40 letters is cut to 31.
    player.insert(player.end(), {bits(16, 2), bits(1, 1), str(std::string(40, 'L')), str("one"), bits(1, 0), str("B"),
                                 str("two")});
    runOk({{SERVER_SEND_PLAYER_INFO, player},
           {SERVER_SEND_PLAYER_INFO, {bits(1, 1), bits(1, 0), pack(1, 5), bits(16, 0)}},
           {SERVER_SEND_PLAYER_INFO, {bits(1, 0)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"infoPlayer 77", "infoText 1 " + std::string(31, 'L') + "|one",
                                                      "infoText 0 B|two", "infoSalvage 5", "infoNotFound"}));
    EXPECT_EQ(infoAlignmentStats()[0], 0);
    EXPECT_EQ(infoAlignmentStats()[27], 270);

    // Without the window's reader the rest of the packet cannot be placed: the loop stops.
    game().infoReadable = false;
    // Uses run and not runOk, because the loop is expected to give up here.
    EXPECT_FALSE(run({{SERVER_SEND_PLAYER_INFO, player}}).done);
}

TEST_F(Social, CombatStatsAndSearchResults) {
    Fields stats;
    for (int i = 0; i < kCombatStatCount; ++i) {
        // Each of the two values has a presence bit before it, and an absent one counts as 0.
        // Filling only the second pair shows that both the skipping and the reading keep in step,
        // giving "300:9" between zeros.
        if (i == 1) stats.insert(stats.end(), {bits(1, 1), pack(8, 300), bits(1, 1), bits(4, 9)});
        else stats.insert(stats.end(), {bits(1, 0), bits(1, 0)});
    }
    runOk({{SERVER_SEND_COMBAT_STATS, stats}});
    EXPECT_TRUE(called("combatStats 0:0 300:9 0:0 0:0 0:0 0:0 0:0 0:0 0:0 0:0"));

    auto result = [](const std::string& name, uint32_t team) {
        // The zero fields without a place in the recorded line are read and passed over. The
        // others differ enough from their neighbours that a shifted read changes the record.
        return Fields{str(name), pack(10, 513), pack(1, 0), pack(4, team), pack(1, 0), pack(1, 0), pack(8, 47),
                      pack(1, 0), pack(1, 0), pack(4, 1), pack(4, 0), pack(4, 30), pack(32, 123456), pack(1, 0),
                      pack(1, 0), pack(1, 0), pack(1, 0), pack(1, 0), pack(1, 6), str("LFT"), str("Bay")};
    };
    // Five results in total and two in this packet, which the record reports as "5 more".
    Fields search{bits(32, 5), bits(32, 2)};
    for (const Fields& r : {result("Veraviri", 8), result("Quillan", 1)}) search.insert(search.end(), r.begin(), r.end());
    runOk({{SERVER_SEARCH_RESULTS, search}});
    EXPECT_TRUE(called("windowOpen 26"));
    EXPECT_TRUE(called("lfgTotal 5 more"));
    EXPECT_TRUE(called("lfg Veraviri 513 8 47 1 0 30 123456 6 LFT|Bay"));
    EXPECT_TRUE(called("lfg Quillan 513 1 47 1 0 30 123456 6 LFT|Bay"));
}

TEST_F(Social, PanelsAndSmallValues) {
    // Seven commands in one packet, so each must end exactly where the next begins. The trial
    // status and the flashback list make no call; they are stored and read back through their own
    // functions.
    runOk({{SERVER_BROWSER_TEXT, {str("<b>Kiosk</b>")}},
           {SERVER_INCARNATE_TRIAL_STATUS, {au(4)}},
           {SERVER_TASKFORCE_TIME_LIMITS, {au(1), au(2), au(3)}},
           {SERVER_FLASHBACK_LIST,
            {pack(1, 1), str("arc_ixatrel"), au(1), au(2), au(3), str("The Bay"), pack(4, 4), pack(4, 20), pack(1, 2),
             f32(0.5f), pack(1, 1)}},
           {SERVER_FLASHBACK_DETAILS, {str("a"), str("b"), str("c")}},
           {SERVER_PET_UI_UPDATE, {pack(1, 88), bits(3, 5), bits(2, 2)}},
           {SERVER_UPDATE_BASE_MODE, {pack(1, 2)}}});
    // The pet command sends 5 and then 2, while the window call takes them the other way round.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"windowOpen 25", "browser <b>Kiosk</b>", "tfLimits 1 2 3",
                                                      "flashbackDetails a|b|c", "petWindow 88 2 5", "baseMode 2"}));
    EXPECT_EQ(incarnateTrialStatus(), 4);
    ASSERT_EQ(flashbackList().size(), 1u);
    const FlashbackEntry& f = flashbackList()[0];
    EXPECT_EQ(f.key, "arc_ixatrel");
    EXPECT_EQ(f.title, "The Bay");
    EXPECT_EQ(f.level, 20);
    EXPECT_EQ(f.side, 2);
    EXPECT_EQ(f.g, 0.5f);
    EXPECT_EQ(f.completed, 1);
    EXPECT_TRUE(flashbackListPresent());
}

TEST_F(Social, PetStateOnlyForLiveEntities) {
    // Ids 0, 10240 and 6 have no entity here and are ignored. Their states are still read, or the
    // last command would not get through with its 3.
    game().entities = {5, 10239};
    runOk({{SERVER_UPDATE_PET_STATE, {pack(1, 0), pack(1, 1)}},
           {SERVER_UPDATE_PET_STATE, {pack(1, 10240), pack(1, 1)}},
           {SERVER_UPDATE_PET_STATE, {pack(1, 6), pack(1, 1)}},
           {SERVER_UPDATE_PET_STATE, {pack(1, 10239), pack(1, 3)}}});
    EXPECT_EQ(game().calls, (std::vector<std::string>{"petState 10239 3"}));
}

TEST_F(Social, ArenaPetsMarkTheirChoicesAndThePickerOpensAndCloses) {
    // Builds one list: the count, then name, a number and the given value per pet. A command
    // carries two such lists back to back, what the player has and what was chosen.
    auto pets = [](std::initializer_list<std::pair<const char*, uint32_t>> list) {
        Fields f{pack(1, uint32_t(list.size()))};
        for (const auto& p : list) f.insert(f.end(), {str(p.first), pack(1, 500), pack(1, p.second)});
        return f;
    };
    Fields both = pets({{"Wolf", 1}, {"Hawk", 2}});
    // The same pet four times, though the first list has a single Hawk. Each choice takes the next
    // clear flag of the matching pet, which has three, so the fourth leaves no mark. Wolf matches
    // nothing and stays unmarked.
    const Fields chosen = pets({{"Hawk", 2}, {"Hawk", 2}, {"Hawk", 2}, {"Hawk", 2}});
    both.insert(both.end(), chosen.begin(), chosen.end());
    runOk({{SERVER_ARENA_MANAGEPETS, both}});
    const std::vector<ArenaPet>& list = arenaPetList(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].selected[0], 0);
    EXPECT_EQ(list[1].selected[0] + list[1].selected[1] + list[1].selected[2], 3) << "the fourth finds no clear flag";
    // The list of choices itself is kept whole, with all four entries.
    EXPECT_EQ(arenaPetList(2).size(), 4u);
    EXPECT_TRUE(called("windowOpen 59"));
    EXPECT_EQ(arenaPetPickerState(), 1);

    game().calls.clear();
    // The picker is in state 1 from the first run, and its window is now reported open. In state
    // 2, set further down, the same packet closes the window and puts the state back to 0.
    game().windowModes[kWindowArenaGladiator] = kWindowModeOpen;
    runOk({{SERVER_ARENA_MANAGEPETS, both}});
    EXPECT_TRUE(game().calls.empty()) << "open: the lists change, the window stays";
    arenaPetPickerSetState(2);
    runOk({{SERVER_ARENA_MANAGEPETS, both}});
    EXPECT_TRUE(called("windowShrink 59"));
    EXPECT_EQ(arenaPetPickerState(), 0);
}

TEST_F(Social, BaseInteraction) {
    struct Case {
        uint32_t active, target, kind;
        int openMode;  // of the kind's window before
        std::vector<std::string> calls;
        bool sendsInventory;
    };
    // An inactive packet drops its target: row four sends 7 and 0 is recorded. Kind 14 opens its
    // window when closed, but when already open changes its mode instead. The store kind acts only
    // on the way out, kind 5 just sets the target, and kind 1 alone asks for the inventory as
    // well.
    const Case cases[] = {
        {1, 7, 1, kWindowModeClosed, {"baseTarget 7", "windowOpen 81"}, true},
        {1, 7, 14, kWindowModeClosed, {"baseTarget 7", "windowOpen 71"}, false},
        {1, 7, 14, kWindowModeOpen, {"baseTarget 7", "windowMode 71 3"}, false},
        {0, 7, 16, kWindowModeClosed, {"baseTarget 0", "windowMode 71 3"}, false},
        {0, 0, kBaseInteractStore, kWindowModeClosed, {"baseTarget 0", "storeClose"}, false},
        {1, 0, kBaseInteractStore, kWindowModeClosed, {"baseTarget 0"}, false},
        {1, 3, 5, kWindowModeClosed, {"baseTarget 3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        game().calls.clear();
        // Emptied per row, so that no window mode is left over from the row before.
        game().windowModes.clear();
        // Both windows get the same mode, which saves the table from naming the window that
        // belongs to each kind.
        game().windowModes[kWindowRecipe] = c.openMode;
        game().windowModes[kWindowBaseStorage] = c.openMode;
        clearSent();
        runOk({{SERVER_UPDATE_BASE_INTERACT, {pack(1, c.active), pack(5, c.target), pack(3, c.kind)}}});
        EXPECT_EQ(game().calls, c.calls);
        EXPECT_EQ(sentBits(), c.sendsInventory ? bitsOf({{CLIENTINP_ARCHITECTKIOSK_REQUESTINVENTORY, {}}}) : "");
    }
}

}  // namespace
