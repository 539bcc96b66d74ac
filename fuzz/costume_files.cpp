// Fuzzes the readers of the player's costume and power-customisation files: the input up to its
// first zero byte is a ".costume" file, what follows a ".powerCust" file. A costume that parses
// writes a text that reads back into a record writing the same text, and the loader (clamping,
// string limits, weapon regions, validation, repair, dressing) takes it without harm with force
// load off and on; nothing it leaves holds a text over the limit or a scale outside its range. A
// power-customisation list that reads writes a text that reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "charcreate/costumefile.h"
#include "character/powercust.h"
#include "core/earray.h"
#include "core/estring.h"
#include "costume/costume.h"
#include "fuzzutil.h"
#include "support/charcreate/editorkit.h"
#include "textparser/parserwrite.h"

namespace {

std::string written(const Costume* c) {
    char* text = costume_WriteText(c);
    std::string out = text;
    estrDestroy(&text);
    return out;
}

std::string written(const PowerCustList* list) {
    char* text = nullptr;
    ParserWriteTextString(&text, ParsePowerCustList, list);
    std::string out = text ? text : "";
    estrDestroy(&text);
    return out;
}

bool withinLimit(const char* s) { return !s || std::strlen(s) <= size_t(kCostumeFileStringLimit); }

void checkWorn(const Costume* c) {
    fuzz::check(eaSize(&c->parts) == kCostumePartSlots);
    for (int i = kCostumeBoneScale; i < kCostumeScaleCount; ++i) fuzz::check(std::fabs(c->scales[i]) <= 1);
    fuzz::check(std::isfinite(c->scales[kCostumeScale]));
    fuzz::check(withinLimit(c->entTypeFile) && withinLimit(c->filePrefix));
    for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
        const CostumePart* p = c->parts[slot];
        for (const char* s : {p->name, p->displayName, p->bodySetName, p->sourceFile, p->regionName, p->geometry,
                              p->fx, p->texture1, p->texture2})
            fuzz::check(withinLimit(s));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static editorkit::EditedPlayer player = [] {
        fuzz::quietRun();
        editorkit::loadEditorMenus();
        editorkit::EditedPlayer p = editorkit::newEditedPlayer();
        p.me->pl->costumes[0] = p.costume;
        return p;
    }();
    static const std::string start = written(player.me->costume);
    const fuzz::TwoParts in = fuzz::splitAtZero(data, size);

    if (Costume* parsed = costumeFileParse(in.first.c_str())) {
        const std::string text = written(parsed);
        Costume* again = costumeFileParse(text.c_str());
        fuzz::check(again != nullptr);
        fuzz::check(written(again) == text);
        costume_Destroy(again);
        costume_Destroy(parsed);
    }
    for (bool force : {false, true}) {
        costumeLoad().forceLoad = force;
        const std::string before = written(player.me->costume);
        const bool used = costumeFileLoadText(in.first.c_str());
        const int errors = costumeLoad().errors;
        fuzz::check(used == (errors <= kCostumeLoadFatalAbove));
        if (!used) fuzz::check(written(player.me->costume) == before);
        else checkWorn(player.me->costume);
        for (int slot : costumeLoad().badParts) fuzz::check(slot >= 0 && slot < kCostumePartSlots);
    }
    costumeLoad().forceLoad = false;
    // Back to the same start for the next input.
    Costume* fresh = costumeFileParse(start.c_str());
    if (fresh) {
        costumeFileWear(player.me, fresh);
        costume_Destroy(fresh);
    }

    if (in.hasRest) {
        PowerCustList* list = powerCustList_Create();
        if (powerCustFileReadText(in.rest.c_str(), list)) {
            for (int i = 0; i < eaSize(&list->ppPowerCust); ++i)
                fuzz::check(withinLimit(list->ppPowerCust[i]->pchPowerName) &&
                            withinLimit(list->ppPowerCust[i]->pchToken));
            const std::string text = written(list);
            PowerCustList* again = powerCustList_Create();
            fuzz::check(powerCustFileReadText(text.c_str(), again) || text.empty());
            fuzz::check(written(again) == text);
            powerCustList_Destroy(again);
        }
        powerCustList_Destroy(list);
    }
    return 0;
}
