// Fuzzes what the league and looking-for-group windows derive from server data: a league record
// as the map server may fill it (any counts, ids and team ids) becomes team lists, whose indices
// must stay inside the record and cover each member once; search results with any indices are
// kept or dropped and sorted on every column; and a search built from the same bytes is written
// and read back field by field, consuming exactly what was written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    int32_t word() { return int32_t(uint32_t(next()) | uint32_t(next()) << 8 | uint32_t(next()) << 16 | uint32_t(next()) << 24); }
};

void setUp() {
    packetStartup(0);
    SocialCharacterHooks h;
    h.classCount = [] { return 4; };
    h.originCount = [] { return 5; };
    socialSetCharacterHooks(h);
}

void leagueLists(Bytes& in) {
    static League league;
    std::memset(&league, 0, sizeof league);
    league.memberCount = int8_t(in.next());
    for (int i = 0; i < kLeagueMembersMax; ++i) {
        league.memberIds[i] = in.next() % 16;
        league.memberTeams[i] = in.next() % 8;
        league.memberFlagB[i] = in.next() & 1;
    }
    leagueBuildTeamLists(&league);
    std::vector<int> seen(kLeagueMembersMax, 0);
    for (const std::vector<int>& team : leagueTeamLists()) {
        fuzz::check(!team.empty());
        for (int m : team) {
            fuzz::check(m >= 0 && m < kLeagueMembersMax && m < league.memberCount);
            fuzz::check(++seen[size_t(m)] == 1);
        }
    }
}

void searchRoundTrip(Bytes& in) {
    LfgSearch s;
    const int nameLength = in.next() % 24;
    for (int i = 0; i < nameLength; ++i) s.name += char(1 + in.next() % 126);
    s.allClasses = in.next() & 1;
    for (int n = in.next() % 4; n > 0; --n) s.classes.push_back(in.next());
    s.allOrigins = in.next() & 1;
    s.allMaps = in.next() & 1;
    for (int n = in.next() % 3; n > 0; --n) s.maps.push_back(std::string(1 + in.next() % 8, 'm'));
    s.allLevels = in.next() & 1;
    for (int n = in.next() % 3; n > 0; --n) s.levelLower.push_back(kLfgLevelLower[in.next() % kLfgLevelRanges]);
    s.allStatuses = in.next() & 1;
    for (int n = in.next() % 3; n > 0; --n) s.statuses.push_back(kLfgStatuses[in.next() % kLfgStatusCount].bits);

    Packet* p = pktCreate(__FILE__, __LINE__);
    lfgSendSearchFields(p, s);
    bsChangeMode(&p->stream, kBsModeRead);
    if (pktGetBits(p, 1)) fuzz::check(std::strlen(pktGetString(p)) <= size_t(kLfgNameBoxMax));
    for (int list = 0; list < 2; ++list)
        while (pktGetBitsPack(p, 1) != 0xffffffffu && !p->stream.errorFlags) {}
    if (pktGetBits(p, 1))
        while (pktGetBits(p, 1) && !p->stream.errorFlags) pktGetString(p);
    if (pktGetBits(p, 1)) {
        const uint32_t lo = pktGetBitsPack(p, 1), hi = pktGetBitsPack(p, 1);
        fuzz::check(lo <= hi);
    }
    pktGetBitsPack(p, 1);
    fuzz::check(!p->stream.errorFlags && bsGetCursorBitPosition(&p->stream) == p->stream.bitLength);
    pktFree(p);
}

void results(Bytes& in) {
    lfgClearResults();
    for (int n = in.next() % 6; n > 0; --n) {
        LfgResult r{};
        for (size_t i = 0; i + 1 < sizeof r.name; ++i) r.name[i] = char(in.next() & 0x7f);
        r.classIndex = int8_t(in.next());
        r.originIndex = int8_t(in.next());
        r.level = in.word();
        r.lfgStatus = in.word();
        const bool kept = lfgAddResult(r);
        fuzz::check(kept == (r.classIndex >= 0 && r.classIndex < 4 && r.originIndex >= 0 && r.originIndex < 5));
    }
    lfgSetMatchCount(in.word(), in.next() & 1);
    fuzz::check(lfgMatchCount() >= 0);
    for (int column = kLfgColStatus; column <= kLfgColComment; ++column) lfgSortResults(column);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    Bytes in{data, size};
    leagueLists(in);
    searchRoundTrip(in);
    results(in);
    return 0;
}
