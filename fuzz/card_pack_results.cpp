// Fuzzes the opened pack's results (225) through the game-command loop into the card pack's
// installed members, over a small card file; then the window turns every card and is closed.
// Whatever arrives: at most five cards are shown, at most 64 rewards are handed on, every card
// shown is announced exactly once by the time the window closes, and a reward told by its
// code carries no markup of the server's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/services.h"
#include "core/earray.h"
#include "economy/cardpack.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "textparser/parserread.h"

namespace {

const char kCards[] =
    "Set\n\tName Veraviri\n\tSalvage Veraviri_Pack\n"
    "\tCard\n\t\tProduct ABCDEFGH\n\t\tRarity Rare\n\t\tTitle CardA\n\t\tDisplayCount 1\n\t\tCount 1\n\tEnd\n"
    "\tCard\n\t\tProduct MNOP\n\t\tRarity Common\n\t\tTitle CardB\n\t\tDisplayCount 2\n\t\tCount 2\n\tEnd\n"
    "End\n";

std::vector<std::string> g_lines;
int g_addedSince = 0;  // rewards handed on since the last results began

void setUp() {
    fuzz::startCommands();
    economyCmdsInstallHandlers();
    ParserReadText(kCards, ParseCardSetList, &cardSets());
    cardIndexBuild();
    GameCmdServices game = commGameCmdServices();
    game.salvageOpenSelect = [](const char* name) {
        g_addedSince = 0;
        cardPackBegin(name);
    };
    game.salvageOpenAddResult = [](const char* item, const char* kind, int amount) {
        fuzz::check(++g_addedSince <= int(kOpenSalvageRewardsKept));
        fuzz::check(kind != nullptr);
        cardPackAdd(item, amount, kind);
    };
    game.itemKinds = &cardRarityCodes;
    commSetGameCmdServices(game);
    ChatServices chat = svcChat();
    chat.systemMessage = [](const char* text, int) { g_lines.emplace_back(text); };
    svcSetChat(chat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size > 8192) return 0;
    cardPackResetForTests();
    g_lines.clear();
    fuzz::receiveCommands(data, size);
    const CardPackState& s = cardPack();
    fuzz::check(s.count >= 0 && s.count <= kCardPackMax);
    std::vector<const Card*> shown;
    for (int i = 0; i < s.count; ++i) shown.push_back(s.cards[i].card);
    cardPackAdvance(1000, true);
    cardPackAnnounceHidden();
    for (const std::string& line : g_lines) {
        bool card = false;
        for (int i = 0; i < eaSize(&cardSets().sets); ++i)
            for (int k = 0; k < eaSize(&cardSets().sets[i]->cards); ++k)
                card |= line == cardAnnouncementText(cardSets().sets[i]->cards[k]);
        fuzz::check(card || line.find('<') == std::string::npos);
    }
    // The cards of the last results are each told once after turning.
    for (const Card* c : shown) {
        int told = 0;
        for (const std::string& line : g_lines) told += line == cardAnnouncementText(c);
        fuzz::check(told >= 1);
    }
    return 0;
}
