// A player's arena statistics: the record's form, the rated and full tables as exact SMF, the
// average rating, and where each mode shows its table.
#include "bases/arenastats.h"

#include <gtest/gtest.h>

#include <string>

#include "arenafixture.h"
#include "economy/infowin.h"

using namespace arenatest;

namespace {

// gtest builds a new fixture object for each test, so each test starts with its own new player_
// and no counter carries over.
class ArenaStats : public ArenaTest {
protected:
    void TearDown() override {
        // The record goes back before the base class takes down what it set up.
        ArenaPlayerDestroy(player_);
        ArenaTest::TearDown();
    }
    ArenaPlayer* player_ = ArenaPlayerCreate();
    // Command 135's body: the mode, then the record.
    Packet* command(int mode) {
        // The body is written into one packet and handed back as a received copy, placed at its
        // first bit. The caller frees the copy; the written packet is already gone.
        Packet* w = pktCreate(__FILE__, __LINE__);
        pktSendBitsPack(w, 1, uint32_t(mode));
        arenaPlayerSend(w, player_);
        Packet* r = vtrtest::receivedCopy(w);
        pktFree(w);
        return r;
    }
};

// Builds a row only as far as the rating cell. The closing </TR> comes from numbers, which is why
// the callers pass the result of three().
std::string rated(const char* label, const char* colour, const char* rating, const std::string& numbers) {
    return std::string("<TR><TD align=left><color vestral>") + label + "</color></TD><TD align=right><color " + colour +
           ">" + rating + "</color></TD>" + numbers;
}
// The order is that of the table's columns: wins, losses, draws. The text also ends the row.
std::string three(int a, int b, int c) {
    return "<TD align=right>" + std::to_string(a) + "</TD><TD align=right>" + std::to_string(b) +
           "</TD><TD align=right>" + std::to_string(c) + "</TD></TR>";
}

TEST_F(ArenaStats, TheRatedTableIsExact) {
    player_->ratedWins[kArenaRatingDuel] = 2;
    player_->ratedDraws[kArenaRatingDuel] = 1;
    player_->ratedLosses[kArenaRatingDuel] = 1;
    // Shown as 1500, and the 1234.9 below as 1234: the fraction is dropped, not rounded.
    player_->rating[kArenaRatingDuel] = 1500.5f;
    // This category has a rating but no games, so it weighs nothing in the overall average, which
    // stays at 1500.
    player_->rating[kArenaRatingStar] = 1234.9f;
    // A provisional rating is drawn gray instead of white.
    player_->provisional[kArenaRatingStar] = 1;
    std::string expected =
        "<span align=center>Rated Matches:</span><br><TABLE><TR><TD></TD>"
        "<TD align=right><color vestral>RatingString</color></TD>"
        "<TD align=right><color vestral>WinsString</color></TD>"
        "<TD align=right><color vestral>LossesString</color></TD>"
        "<TD align=right><color vestral>DrawsString</color></TD></TR>";
    expected += rated("DuelString", "white", "1500", three(2, 1, 1));
    expected += rated("BattleRoyale", "white", "0", three(0, 0, 0));
    expected += rated("5TARString", "gray", "1234", three(0, 0, 0));
    for (const char* label : {"TeamDuel", "TeamBattleRoyale", "SupergroupRumble", "GladiatorSingle", "GladiatorTeam"})
        expected += rated(label, "white", "0", three(0, 0, 0));
    // 4 games at 1500.5: 6002 / 4.
    expected += "<TR><TD align=left><color vestral>OverallString</color></TD><TD align=right>1500</TD>" + three(2, 1, 1);
    expected += "</TABLE>";
    EXPECT_EQ(arenaPlayerRatedTable(player_), expected);
}

// The average is weighted by games, so a player without any would divide by zero; the table shows
// 0 instead. With two wins at 1000 the sum is 2000 over 2 games, which gives 1000.
TEST_F(ArenaStats, NoRatedMatchesAverageZeroAndHiddenCategoriesStillCount) {
    EXPECT_NE(arenaPlayerRatedTable(player_).find("OverallString</color></TD><TD align=right>0</TD>" + three(0, 0, 0)),
              std::string::npos);
    player_->ratedWins[3] = 2;  // not shown as a row, but in the sums
    player_->rating[3] = 1000;
    EXPECT_NE(arenaPlayerRatedTable(player_).find("OverallString</color></TD><TD align=right>1000</TD>" + three(2, 0, 0)),
              std::string::npos);
}

// Two counters at the 32-bit maximum add up to 4294967294, which a signed 32-bit sum cannot hold.
// The average must stay at 1000 as well, so the weighted sum and the game count both need the
// wider range.
TEST_F(ArenaStats, SumsOfLargeCountersDoNotWrap) {
    player_->ratedWins[0] = 2147483647;
    player_->ratedWins[5] = 2147483647;
    player_->rating[0] = 1000;
    player_->rating[5] = 1000;
    const std::string table = arenaPlayerRatedTable(player_);
    EXPECT_NE(table.find("OverallString</color></TD><TD align=right>1000</TD><TD align=right>4294967294</TD>"),
              std::string::npos)
        << table;
}

TEST_F(ArenaStats, TheFullTableIsExactAndShowsNoRatings) {
    player_->wins = 9;
    player_->losses = 4;
    player_->draws = 1;
    // From here each group gets one non-zero counter at its last index, with its own number and
    // not always the same column. A row taken from the wrong array, or a count in the wrong
    // column, then shows up below.
    player_->kindWins[9] = 3;
    player_->teamLosses[2] = 5;
    player_->victoryDraws[4] = 6;
    player_->weightWins[10] = 7;
    // Set only so that 1700 would appear in the text if this table printed ratings.
    player_->rating[0] = 1700;
    const std::string table = arenaPlayerFullTable(player_);
    std::string expected =
        "<TABLE><TR><TD></TD><TD align=right><color vestral>WinsString</color></TD>"
        "<TD align=right><color vestral>LossesString</color></TD>"
        "<TD align=right><color vestral>DrawsString</color></TD></TR>"
        "<TR><TD align=left><color vestral>OverallString</color></TD>" +
        three(9, 4, 1);
    // Only the head and the overall row are compared at a fixed place; the rows below are searched
    // for anywhere in the text.
    EXPECT_EQ(table.substr(0, expected.size()), expected);
    for (const std::string& row : std::vector<std::string>{
             "<TR><TD align=left><color vestral>ArenaEventType</color></TD></TR>",
          "<TR><TD align=left><color vestral>ArenaEventTypeGladiator</color></TD>" + three(3, 0, 0),
          "<TR><TD align=left><color vestral>ArenaTeamTypeSupergroup</color></TD>" + three(0, 5, 0),
          "<TR><TD align=left><color vestral>ArenaStock</color></TD>" + three(0, 0, 6),
          "<TR><TD align=left><color vestral>SuperHeavyWeight</color></TD>" + three(7, 0, 0) + "</TABLE>"})
        EXPECT_NE(table.find(row), std::string::npos) << row;
    EXPECT_EQ(table.find("1700"), std::string::npos);
    EXPECT_EQ(table.find("RatingString"), std::string::npos);
    size_t rows = 0;
    for (size_t at = table.find("<TR>"); at != std::string::npos; at = table.find("<TR>", at + 1)) ++rows;
    // The head and the overall row, four group headings, then 10 event kinds, 3 team types, 5
    // victory types and 11 weight classes: 35 rows.
    EXPECT_EQ(rows, 2u + 4u + 10u + 3u + 5u + 11u);
}

// The expected bits are put together field by field, without the writer, so a change in the order
// or width of a field fails here even if writer and reader change together.
TEST_F(ArenaStats, TheRecordsFormIsGolden) {
    player_->playerKey = 3;
    player_->wins = 1;
    player_->kindDraws[0] = 2;
    player_->rating[9] = 1.5f;
    player_->provisional[9] = 1;
    arenaCopyText(player_->name, kArenaPlayerNameSize, "Tesmavi");
    Fields f = {pack(1, 3), pack(1, 0), str("Tesmavi"), pack(1, 1), pack(1, 0), pack(1, 0)};
    // The four groups follow each other as one run of triples. kindDraws[0] = 2 lands at i == 0, k
    // == 1, so draws travel second, although the tables show them last.
    for (int i = 0; i < kArenaStatsEventKindCount + kArenaTeamTypeCount + kArenaVictoryTypeCount + kArenaWeightClassCount;
         ++i)
        for (int k = 0; k < 3; ++k) f.push_back(pack(1, i == 0 && k == 1 ? 2 : 0));
    // Each rating category is three counters, the rating as a 32-bit float and then four bits for
    // provisional, which hold 0 to 15.
    for (int c = 0; c < kArenaRatingCount; ++c) {
        for (int k = 0; k < 3; ++k) f.push_back(pack(1, 0));
        f.push_back(gcw::f32(c == 9 ? 1.5f : 0.0f));
        f.push_back(bits(4, c == 9 ? 1 : 0));
    }
    Packet* w = pktCreate(__FILE__, __LINE__);
    arenaPlayerSend(w, player_);
    Packet* expected = pktCreate(__FILE__, __LINE__);
    gcw::put(expected, f);
    // Both packets are turned into text over their own full lengths, so a missing or extra field
    // at the end is also a difference.
    EXPECT_EQ(vtrtest::bitString(w, w->stream.bitLength), vtrtest::bitString(expected, expected->stream.bitLength));
    pktFree(expected);
    pktFree(w);
}

TEST_F(ArenaStats, TheRecordTravelsWholeAndItsNameIsCut) {
    player_->playerKey = 12;
    player_->kindLosses[9] = 4;
    // Index 9 and the provisional value 15 sit at the upper ends of their ranges, where a loop
    // that stops too early or a narrower field would lose them.
    player_->ratedDraws[9] = 2;
    player_->rating[9] = 1450.25f;
    player_->provisional[9] = 15;
    // Of the 200 letters 127 stay, the last byte of the field being kept for the terminator.
    arenaCopyText(player_->name, kArenaPlayerNameSize, std::string(200, 'k').c_str());
    Packet* p = command(0);
    // command() writes the mode first and arenaPlayerReceive expects only the record, so the mode
    // is taken off here.
    pktGetBitsPack(p, 1);
    ArenaPlayer* got = ArenaPlayerCreate();
    arenaPlayerReceive(p, got);
    EXPECT_EQ(bitsRead(p), p->stream.bitLength);
    EXPECT_EQ(got->playerKey, 12);
    EXPECT_EQ(got->kindLosses[9], 4);
    EXPECT_EQ(got->ratedDraws[9], 2);
    EXPECT_FLOAT_EQ(got->rating[9], 1450.25f);
    EXPECT_EQ(got->provisional[9], 15);
    EXPECT_EQ(std::string(got->name), std::string(127, 'k'));
    ArenaPlayerDestroy(got);
    pktFree(p);
}

// The last row uses a mode with no display of its own: the packet must still be read to its end
// and the record released, but no dialog opens.
TEST_F(ArenaStats, EachModeShowsItsTableInItsPlace) {
    const struct {
        int mode;
        size_t dialogs;
        bool info;
        const char* starts;  // the text shown
    } cases[] = {
        {kArenaStatsRatedDialog, 1, false, "<span align=center>Rated"},
        {kArenaStatsRatedInfo, 0, true, "<span align=center>Rated"},
        {kArenaStatsFullDialog, 1, false, "<TABLE><TR><TD></TD><TD align=right><color vestral>Wins"},
        {7, 0, false, nullptr},
    };
    // Counted after player_ was made, so the figure includes it. Each receive must bring the pool
    // back to this number.
    const int records = arenaPoolAllocated("ArenaPlayer");
    for (const auto& c : cases) {
        // Without this the dialog of an earlier case would be counted again.
        dialogsSeen().clear();
        Packet* p = command(c.mode);
        arenaReceivePlayerStats(p, SERVER_ARENA_UPDATE_PLAYER);
        EXPECT_EQ(bitsRead(p), p->stream.bitLength) << "read whole, mode " << c.mode;
        pktFree(p);
        EXPECT_EQ(dialogsSeen().size(), c.dialogs) << c.mode;
        if (c.dialogs) {
            EXPECT_EQ(dialogsSeen()[0].kind, kMapDialogOk);
            // rfind from position 0 can only match at the very start, so this checks how the text
            // begins.
            EXPECT_EQ(dialogsSeen()[0].text.rfind(c.starts, 0), 0u) << c.mode;
        }
        if (c.info) {
            bool found = false;
            for (const InfoPage& page : infoState().pages)
                if (page.name == "ArenaTabString") found = page.text.rfind(c.starts, 0) == 0;
            EXPECT_TRUE(found);
        }
        EXPECT_EQ(arenaPoolAllocated("ArenaPlayer"), records) << "the record is released";
    }
}

}  // namespace
