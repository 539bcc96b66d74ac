// Fuzzes the card definitions: "Cards.bin" as any file, or one made from a text of sets (the
// bin writer's own, so that every input reaches the loader). Every loaded card is found by its
// own key unless a later card of that key replaced it, each set's pack is opened with every
// card of it, and the cards are drawn turning.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/earray.h"
#include "core/sharedmem.h"
#include "datasetfuzz.h"
#include "economy/cardpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("card-definitions");
    static const bool privately = (sharedMemorySetMode(kSharedMemoryOff), true);
    (void)privately;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, kCardsBin, ParseCardSetList, sizeof(CardSetList), in, size);
    }
    fuzz::ScratchGame::Visit read(game);
    salvageCardsLoad();
    const CardSetList& sets = cardSets();
    for (int i = 0; i < eaSize(&sets.sets); ++i) {
        const CardSet* set = sets.sets[i];
        if (!set) continue;
        for (int k = 0; k < eaSize(&set->cards); ++k) {
            const Card* card = set->cards[k];
            if (!card) continue;
            char count[16];
            std::snprintf(count, sizeof count, " %d ", card->count);
            const std::string key = std::string(set->name ? set->name : "") + " " +
                                    (card->product ? card->product : "") + count + (card->rarity ? card->rarity : "");
            fuzz::check(cardIndexFind(key.c_str()) != nullptr);
        }
        cardPackBegin(set->salvage);
        for (int k = 0; k < eaSize(&set->cards); ++k)
            if (const Card* card = set->cards[k]) cardPackAdd(card->product, card->count, card->rarity);
        fuzz::check(cardPack().count <= kCardPackMax);
        for (float p = 0; p <= 3; p += 0.5f)
            for (int k = 0; k < cardPack().count; ++k) cardDraw(cardPack().cards[k].card, 0, 0, 0, 1, p);
    }
    cardPackResetForTests();
    return 0;
}
