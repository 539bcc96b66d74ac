// A player's arena statistics and their tables.
#include "bases/arenastats.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/language/msgformat.h"
#include "economy/infowin.h"
#include "net/packet.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapservices.h"

namespace {

// Each record taken from this pool goes back through ArenaPlayerDestroy, not through delete or
// free.
ArenaPoolRef g_playerPool{"ArenaPlayer", sizeof(ArenaPlayer), nullptr};

// The rated rows in their order: label key and rating category. Categories 3 and 4 are unused.
constexpr struct {
    const char* key;
    int category;
} kRatedRows[] = {{"DuelString", kArenaRatingDuel},
                  {"BattleRoyale", kArenaRatingBattleRoyale},
                  {"5TARString", kArenaRatingStar},
                  {"TeamDuel", kArenaRatingTeamDuel},
                  {"TeamBattleRoyale", kArenaRatingTeamBattleRoyale},
                  {"SupergroupRumble", kArenaRatingSupergroupRumble},
                  {"GladiatorSingle", kArenaRatingGladiatorSingle},
                  {"GladiatorTeam", kArenaRatingGladiatorTeam}};

// The position in each of these four arrays is the index into the matching counters of
// ArenaPlayer, so reordering the keys mislabels the rows. An extra key fails to compile, but a
// missing one compiles and leaves a null label.
constexpr const char* kKindKeys[kArenaStatsEventKindCount] = {
    "ArenaEventTypeDuel",      "ArenaEventTypeSwissDraw", "ArenaEventTypeFreeForAll", "ArenaEventTypeStar",
    "ArenaEventTypeVillainStar", "ArenaEventTypeVersusStar", "ArenaEventType7Star",    "ArenaEventTypeVillain7Star",
    "ArenaEventTypeVersus7Star", "ArenaEventTypeGladiator"};
constexpr const char* kTeamKeys[kArenaTeamTypeCount] = {"ArenaTeamTypeSolo", "ArenaTeamTypeTeam",
                                                        "ArenaTeamTypeSupergroup"};
constexpr const char* kVictoryKeys[kArenaVictoryTypeCount] = {"ArenaTimed", "ArenaTeamStock", "LastManStanding",
                                                              "ArenaKills", "ArenaStock"};
constexpr const char* kWeightKeys[kArenaWeightClassCount] = {
    "AnyLevel",     "StrawWeight",  "FlyWeight",     "BantamWeight", "FeatherWeight",   "LightWeight",
    "WelterWeight", "MiddleWeight", "CruiserWeight", "HeavyWeight",  "SuperHeavyWeight"};

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 2 and the values start at 3.
void appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string* out, const char* format, ...) {
    // One call adds at most 511 characters and vsnprintf cuts the rest, so long output has to be
    // built from several calls.
    char cell[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(cell, sizeof cell, format, args);
    va_end(args);
    *out += cell;
}

void headingCell(std::string* out, const char* key) {
    // The translated text is passed as a value for %s, so a percent sign in it is not taken as a
    // format by appendf.
    appendf(out, "<TD align=right><color vestral>%s</color></TD>", localizedPrintf(key));
}
void labelCell(std::string* out, const char* key) {
    appendf(out, "<TD align=left><color vestral>%s</color></TD>", localizedPrintf(key));
}
// Also closes the table row, so the caller opens the row and writes the label first and adds no
// closing tag. The columns run wins, losses, draws.
void numberCells(std::string* out, long long a, long long b, long long c) {
    appendf(out, "<TD align=right>%lld</TD><TD align=right>%lld</TD><TD align=right>%lld</TD></TR>", a, b, c);
}

// Toward zero, held inside the 64-bit range (NaN gives 0): ratings arrive from outside.
long long truncated(double x) {
    // NaN is the only value that differs from itself.
    if (!(x == x)) return 0;
    // Converting a double outside the range of long long is undefined. The limit lies just under
    // 2^63, about 9.223e18, and this test and the next also catch the infinities.
    if (x >= 9.2e18) return 9200000000000000000LL;
    if (x <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(std::trunc(x));
}

// Writes a heading row and then one row per label. The arrays are taken as wins, losses, draws,
// while the packet helpers take wins, draws, losses; all three have the same type, so the compiler
// will not notice a swap.
void section(std::string* out, const char* key, const char* const* labels, int count, const int32_t* wins,
             const int32_t* losses, const int32_t* draws) {
    *out += "<TR>";
    appendf(out, "<TD align=left><color vestral>%s</color></TD></TR>", localizedPrintf(key));
    for (int i = 0; i < count; ++i) {
        *out += "<TR>";
        labelCell(out, labels[i]);
        numberCells(out, wins[i], losses[i], draws[i]);
    }
}

// The counters are interleaved by index, not sent array by array: for two kinds the packet holds
// win 0, draw 0, loss 0, win 1, draw 1, loss 1. putCounts must keep the same order.
void getCounts(Packet* packet, int32_t* wins, int32_t* draws, int32_t* losses, int count) {
    for (int i = 0; i < count; ++i) {
        wins[i] = int32_t(pktGetBitsPack(packet, 1));
        draws[i] = int32_t(pktGetBitsPack(packet, 1));
        losses[i] = int32_t(pktGetBitsPack(packet, 1));
    }
}

void putCounts(Packet* packet, const int32_t* wins, const int32_t* draws, const int32_t* losses, int count) {
    for (int i = 0; i < count; ++i) {
        pktSendBitsPack(packet, 1, uint32_t(wins[i]));
        pktSendBitsPack(packet, 1, uint32_t(draws[i]));
        pktSendBitsPack(packet, 1, uint32_t(losses[i]));
    }
}

}  // namespace

ArenaPlayer* ArenaPlayerCreate() { return static_cast<ArenaPlayer*>(arenaPoolTake(&g_playerPool)); }
void ArenaPlayerDestroy(ArenaPlayer* player) { arenaPoolGive(&g_playerPool, player); }

void arenaPlayerSend(Packet* packet, const ArenaPlayer* p) {
    pktSendBitsPack(packet, 1, uint32_t(p->playerKey));
    pktSendBitsPack(packet, 1, uint32_t(p->playerKey2));
    pktSendString(packet, p->name);
    // A single counter is passed as an array of one. No array lengths are sent, so both ends must
    // be built with the same count constants: adding a weight class, for example, changes the
    // packet's layout.
    putCounts(packet, &p->wins, &p->draws, &p->losses, 1);
    putCounts(packet, p->kindWins, p->kindDraws, p->kindLosses, kArenaStatsEventKindCount);
    putCounts(packet, p->teamWins, p->teamDraws, p->teamLosses, kArenaTeamTypeCount);
    putCounts(packet, p->victoryWins, p->victoryDraws, p->victoryLosses, kArenaVictoryTypeCount);
    putCounts(packet, p->weightWins, p->weightDraws, p->weightLosses, kArenaWeightClassCount);
    for (int c = 0; c < kArenaRatingCount; ++c) {
        putCounts(packet, &p->ratedWins[c], &p->ratedDraws[c], &p->ratedLosses[c], 1);
        pktSendF32(packet, p->rating[c]);
        // Four bits hold 0 to 15. The rated table only tests whether the value is zero.
        pktSendBits(packet, 4, uint32_t(p->provisional[c]));
    }
}

// Reads exactly what arenaPlayerSend writes, in the same order. It does not look at the packet's
// error flags, so the caller checks them before using the record.
void arenaPlayerReceive(Packet* packet, ArenaPlayer* p) {
    p->playerKey = int32_t(pktGetBitsPack(packet, 1));
    p->playerKey2 = int32_t(pktGetBitsPack(packet, 1));
    arenaCopyText(p->name, kArenaPlayerNameSize, pktGetString(packet));
    getCounts(packet, &p->wins, &p->draws, &p->losses, 1);
    getCounts(packet, p->kindWins, p->kindDraws, p->kindLosses, kArenaStatsEventKindCount);
    getCounts(packet, p->teamWins, p->teamDraws, p->teamLosses, kArenaTeamTypeCount);
    getCounts(packet, p->victoryWins, p->victoryDraws, p->victoryLosses, kArenaVictoryTypeCount);
    getCounts(packet, p->weightWins, p->weightDraws, p->weightLosses, kArenaWeightClassCount);
    for (int c = 0; c < kArenaRatingCount; ++c) {
        getCounts(packet, &p->ratedWins[c], &p->ratedDraws[c], &p->ratedLosses[c], 1);
        p->rating[c] = pktGetF32(packet);
        p->provisional[c] = int32_t(pktGetBits(packet, 4));
    }
}

std::string arenaPlayerRatedTable(const ArenaPlayer* p) {
    std::string out = "<span align=center>Rated Matches:</span><br>";
    out += "<TABLE><TR>";
    out += "<TD></TD>";
    for (const char* key : {"RatingString", "WinsString", "LossesString", "DrawsString"}) headingCell(&out, key);
    out += "</TR>";
    for (const auto& row : kRatedRows) {
        const int c = row.category;
        out += "<TR>";
        labelCell(&out, row.key);
        // A nonzero provisional value shows the rating in gray, and zero shows it in white.
        out += p->provisional[c] ? "<TD align=right><color gray>" : "<TD align=right><color white>";
        appendf(&out, "%lld</color></TD>", truncated(p->rating[c]));
        numberCells(&out, p->ratedWins[c], p->ratedLosses[c], p->ratedDraws[c]);
    }
    // Sums in 64 bits: counters arrive from outside and ten of them may exceed 32 bits.
    long long average = 0, wins = 0, losses = 0, draws = 0;
    // Covers every category, including those without a row of their own, so the overall line can
    // exceed the sum of the rows shown.
    for (int c = 0; c < kArenaRatingCount; ++c) {
        const long long games = (long long)p->ratedWins[c] + p->ratedDraws[c] + p->ratedLosses[c];
        // Until the division below, average holds the sum of games times rating. Ten games at 1500
        // and thirty at 1700 give 15000 + 51000 = 66000, and 66000 / 40 = 1650. The sum is formed
        // in float and truncated after each category, so a change of type or of the truncation
        // step can change the number shown.
        average = truncated(double(float(games) * p->rating[c] + float(average)));
        wins += p->ratedWins[c];
        losses += p->ratedLosses[c];
        draws += p->ratedDraws[c];
    }
    const long long total = wins + losses + draws;
    // A player without rated games gets 0 here instead of a division by zero.
    average = total ? average / total : 0;
    out += "<TR>";
    labelCell(&out, "OverallString");
    appendf(&out, "<TD align=right>%lld</TD>", average);
    numberCells(&out, wins, losses, draws);
    out += "</TABLE>";
    return out;
}

std::string arenaPlayerFullTable(const ArenaPlayer* p) {
    std::string out = "<TABLE><TR>";
    out += "<TD></TD>";
    for (const char* key : {"WinsString", "LossesString", "DrawsString"}) headingCell(&out, key);
    out += "</TR>";
    out += "<TR>";
    labelCell(&out, "OverallString");
    // These totals are the record's own counters as received, not sums of the sections below. The
    // rated table adds up its overall line itself.
    numberCells(&out, p->wins, p->losses, p->draws);
    section(&out, "ArenaEventType", kKindKeys, kArenaStatsEventKindCount, p->kindWins, p->kindLosses, p->kindDraws);
    section(&out, "ArenaTeamType", kTeamKeys, kArenaTeamTypeCount, p->teamWins, p->teamLosses, p->teamDraws);
    section(&out, "ArenaVictoryType", kVictoryKeys, kArenaVictoryTypeCount, p->victoryWins, p->victoryLosses,
            p->victoryDraws);
    section(&out, "ArenaWeightClass", kWeightKeys, kArenaWeightClassCount, p->weightWins, p->weightLosses,
            p->weightDraws);
    out += "</TABLE>";
    return out;
}

void arenaReceivePlayerStats(Packet* packet, int) {
    // The mode comes before the record. An unknown mode is not rejected here, so the record is
    // still read in full and the packet ends up at the same place.
    const uint32_t mode = pktGetBitsPack(packet, 1);
    ArenaPlayer* player = ArenaPlayerCreate();
    arenaPlayerReceive(packet, player);
    // After a read error the record may be only partly filled, so nothing is built or shown from
    // it.
    if (!packet->stream.errorFlags) {
        std::string text;
        if (mode == kArenaStatsRatedDialog || mode == kArenaStatsRatedInfo) text = arenaPlayerRatedTable(player);
        else if (mode == kArenaStatsFullDialog) text = arenaPlayerFullTable(player);
        // Only this mode goes to the info window. The other two known modes open a dialog, and an
        // unknown mode leaves the text empty and opens none.
        if (mode == kArenaStatsRatedInfo) {
            info_SetStatsText(-1, localizedPrintf("ArenaTabString"), text.c_str());
        } else if (!text.empty()) {
            MapDialog dialog{};
            dialog.kind = kMapDialogOk;
            // The pointer refers to the buffer of the local string, which must stay unchanged and
            // alive until the dialog has been queued.
            dialog.text = text.c_str();
            gcmdQueueDialog(dialog);
        }
    }
    // Stands outside the error check so that the record returns to the pool after a failed read as
    // well.
    ArenaPlayerDestroy(player);
}
