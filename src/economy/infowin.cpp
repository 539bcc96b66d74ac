/*
 * Turns a power, enhancement, recipe, salvage or entity into the texts, pages and picture that the
 * information window draws, all held in one shared state. Each entry point clears that state, sets
 * the header, which also drops the pages, then fills a description or adds pages and opens the
 * window. For an entity the body starts as a placeholder and the server is asked for the rest; the
 * receiving functions store its badges and salvage drops. Two counters tell the drawing side when
 * its tab strip must be extended or built again.
 */
#include "economy/infowin.h"
#include "core/standin.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/stuffbuff.h"
#include "economy/recipedef.h"
#include "economy/uienhancement.h"
#include "entity/entity.h"
#include "entity/entref.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "system/error.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"

namespace {

InfoState g_info;
InfoHooks g_hooks;
// The three counters stand outside g_info so that info_Clear cannot set them back; a repeated
// value would hide a change from the tab strip or give two pages the same id.
uint32_t g_pagesGeneration = 0;
uint32_t g_pagesReplaced = 0;
uint32_t g_nextPageId = 0;

std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

void openWindow() { windowSetMode(kInfoWindow, 1); }

AtlasTex* icon(const char* name) { return name && *name ? uiArt(name) : nullptr; }

// Newlines become line breaks and tabs become indents, as the formatted-text view expects.
std::string pageText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // The original character is kept and the markup is added after it. A text without newlines
        // or tabs comes out unchanged, which lets page keywords such as "power_info" pass through
        // intact.
        out += *p;
        if (*p == '\n') out += "<br>";
        else if (*p == '\t') out += "&nbsp;&nbsp;&nbsp;&nbsp;";
    }
    return out;
}

const char* setShortHelp(const BasePower* def) {
    return def->psetParent ? def->psetParent->pchDisplayShortHelp : nullptr;
}

int pageIndex(const char* name) {
    for (size_t i = 0; i < g_info.pages.size(); ++i)
        if (g_info.pages[i].name == name) return int(i);
    return -1;
}

void appendTimeLine(std::string& body, const char* key, int seconds) {
    body += "<br>";
    body += localizedPrintf(key, infoTimeLeftText(seconds).c_str());
}

}  // namespace

void infoSetHooks(const InfoHooks& hooks) { g_hooks = hooks; }
const InfoHooks& infoHooks() { return g_hooks; }
const InfoState& infoState() { return g_info; }
// The drawing side needs write access because it stores the measured header height and the page
// picked by a click.
InfoState& infoDrawState() { return g_info; }

void info_Clear() {
    // Takes the literal flags with it, so a caller that needs them must set them after clearing
    // and before infoSetHeader.
    g_info = InfoState{};
    ++g_pagesGeneration;
    ++g_pagesReplaced;
}

uint32_t infoPagesGeneration() { return g_pagesGeneration; }
uint32_t infoPagesReplaced() { return g_pagesReplaced; }

void infoSetHeader(AtlasTex* icon, const char* titleKey, const char* name, const char* secondKey) {
    g_info.headerIcon = icon;
    // The name is stored as given and looked up when drawn, whereas the title and second line are
    // translated here. Their literal flags therefore matter at the time of this call, and the
    // name's flag at each drawing.
    g_info.name = name ? name : "";
    g_info.title = (g_info.literal & kInfoLiteralTitle) ? (titleKey ? titleKey : "") : tr(titleKey);
    g_info.second = (g_info.literal & kInfoLiteralSecond) ? (secondKey ? secondKey : "") : tr(secondKey);
    g_info.pages.clear();
    g_info.selectedPage = -1;
    ++g_pagesGeneration;
    // Counting a replacement makes the strip start afresh, even if the new subject has pages of
    // the same names.
    ++g_pagesReplaced;
}

void info_AddPage(const char* name, const char* text, bool select) {
    // Beyond the limit a page is ignored and the selection stays as it was.
    if (g_info.pages.size() >= size_t(kInfoMaxPages)) return;
    g_info.pages.push_back({name ? name : "", pageText(text), ++g_nextPageId});
    if (select) g_info.selectedPage = int(g_info.pages.size()) - 1;
    // The replaced counter is left alone, so the strip keeps its tabs and appends this one.
    ++g_pagesGeneration;
}

void info_SetStatsText(int select, const char* name, const char* text) {
    if (!name) return;
    bool wasSelected = false;
    if (const int old = pageIndex(name); old >= 0) {
        // Remembered before the page goes, because a select of -1 means that the new page is
        // selected if the old one was.
        wasSelected = g_info.selectedPage == old;
        g_info.pages.erase(g_info.pages.begin() + old);
        // The tab must go along with the page. The strip appends by count, so a leftover tab would
        // leave it out of step with the page list.
        infoTabsRemovePage(name);
        ++g_pagesGeneration;
        if (g_info.selectedPage == old) g_info.selectedPage = -1;
        else if (g_info.selectedPage > old) --g_info.selectedPage;
    }
    info_AddPage(name, text, select == -1 ? wasSelected : select != 0);
}

void info_Power(const BasePower* def, bool useTargetHelp) {
    if (!def) return;
    info_Clear();
    // The target texts are used only as a pair. If either is missing both fall back to the
    // ordinary ones, so the title and the body describe the same thing.
    const bool target = useTargetHelp && def->pchDisplayTargetShortHelp && *def->pchDisplayTargetShortHelp &&
                        def->pchDisplayTargetHelp && *def->pchDisplayTargetHelp;
    const char* shortHelp = target ? def->pchDisplayTargetShortHelp : def->pchDisplayShortHelp;
    const char* help = target ? def->pchDisplayTargetHelp : def->pchDisplayHelp;
    infoSetHeader(icon(def->pchIconName), shortHelp, def->pchDisplayName, setShortHelp(def));
    g_info.powerDefinition = def;
    info_AddPage("PowerDescription", tr(help).c_str(), true);
    // The text is a keyword: infoPageKind recognises it and the page is drawn from powerDefinition
    // instead of as prose.
    info_AddPage("Power_Info", "power_info", false);
    openWindow();
}

std::string infoTimeLeftText(int seconds) {
    // Whole days, rounded down: 259199 seconds, one short of three days, count as 2.
    if (seconds > kInfoDaysAbove) return localizedPrintf("PowerTimeDays", seconds / 86400);
    char buf[64];
    timeSecondsToDurationString(seconds, buf, sizeof buf);
    return buf;
}

bool powerInfoText(Character* c, int setIndex, int powerIndex, uint32_t now) {
    // All checks come before info_Clear, so a failed call returns false and leaves the window
    // showing what it did.
    if (!c || setIndex < 0 || powerIndex < 0 || setIndex >= eaSize(&c->powerSets)) return false;
    PowerSet* set = c->powerSets[setIndex];
    if (!set || powerIndex >= eaSize(&set->ppPowerList)) return false;
    const Power* p = set->ppPowerList[powerIndex];
    if (!p || !p->pDefinition) return false;
    const BasePower* def = p->pDefinition;
    info_Clear();
    infoSetHeader(icon(def->pchIconName), def->pchDisplayShortHelp, def->pchDisplayName, setShortHelp(def));
    g_info.powerDefinition = def;
    // The place in the build and the power's address are kept so that infoWindow can check each
    // frame that this power still sits there.
    g_info.powerSet = setIndex;
    g_info.power = powerIndex;
    g_info.ownedPower = p;
    std::string body = tr(def->pchDisplayHelp);
    // Notes that the blank line before the limits has been written, so a power with both kinds of
    // limit gets a single gap.
    bool brokeLine = false;
    if (def->iNumCharges || def->fUsageTime) {
        body += "<br>";
        brokeLine = true;
        if (def->iNumCharges) body += std::string("<br>") + localizedPrintf("PowerUsesLeft", p->iChargesLeft);
        if (def->fUsageTime) appendTimeLine(body, "PowerTimeLeft", int(p->fUsageLeft));
    }
    if (def->fLifetime || def->fLifetimeInGame) {
        if (!brokeLine) body += "<br>";
        // The time left is creation plus lifetime minus now: created at 1000 with 3600 to live, at
        // 4000 there are 600 seconds left. The 64-bit signed sums keep the unsigned clock values
        // from wrapping.
        if (def->fLifetime)
            appendTimeLine(body, "PowerExpireLeft", int(int64_t(p->iCreatedAt) + int64_t(def->fLifetime) - int64_t(now)));
        // This limit runs on the power's age in the game, so the clock passed in plays no part.
        if (def->fLifetimeInGame)
            appendTimeLine(body, "PowerExpireInGameLeft", int(def->fLifetimeInGame - p->fInGameAge));
    }
    info_AddPage("PowerDescription", body.c_str(), true);
    info_AddPage("Power_Info", "power_info", false);
    openWindow();
    return true;
}

void info_Boost(const BasePower* def, int combines, bool, int level) {
    if (!def) return;
    info_Clear();
    // No icon is given, so the header picture falls through to the enhancement stored below.
    infoSetHeader(nullptr, def->pchDisplayShortHelp, def->pchDisplayName, setShortHelp(def));
    g_info.enhancement = def;
    g_info.enhancementLevel = level;
    g_info.enhancementCombines = combines;
    StuffBuff b{};
    growBufInit(128, &b);
    uiEnhancementInfoText(level + combines, def, nullptr, &b);
    growBufAppend("<br>", &b);
    // The detail text gets the bare level for a boostable enhancement and the combined level
    // otherwise. At level 30 with 2 combines that is 30 or 32, while the text above gets 32 in
    // both cases.
    uiEnhancementAddDetailText(def->bBoostBoostable ? level : level + combines, def, &b, nullptr, false);
    // Copied into the state before the buffer is freed.
    g_info.description = b.text ? b.text : "";
    growBufFree(&b);
    openWindow();
}

void info_PowerEnhancements(const Power* power) {
    const BasePower* def = power ? power->pDefinition : nullptr;
    if (!def) return;
    info_Clear();
    const char* setName = def->psetParent ? def->psetParent->pchDisplayName : nullptr;
    infoSetHeader(icon(def->pchIconName), def->pchDisplayShortHelp, def->pchDisplayName, setName);
    std::string body = tr("AllowedEnhancements") + ":<br><color InfoBlue>";
    bool first = true;
    for (int i = 0; i < eaSize(&def->pBoostsAllowed); ++i) {
        const AttribName* category = boost_CategoryOfEntry(def->pBoostsAllowed[i]);
        // An entry without a category is passed over before the comma is written, so no stray
        // separator appears.
        if (!category) continue;
        if (!first) body += ", ";
        body += tr(category->pchDisplayName);
        first = false;
    }
    body += "</color>";
    // The sets among the slotted enhancements, in order of first appearance.
    std::vector<const BoostSet*> sets;
    // Kept apart from the set list: the heading appears as soon as something is slotted, even if
    // none of it belongs to a set.
    bool slotted = false;
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
        const Boost* b = power->ppSlots[i];
        if (!b || !b->ppowBase) continue;
        slotted = true;
        const BoostSet* set = b->ppowBase->pBoostSetMember;
        // The linear search keeps each set once and in slot order, which a sorted container would
        // lose.
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }
    if (slotted) {
        body += "<br><br>" + tr("ActiveBoostSets") + "<br>";
        char line[512];
        for (const BoostSet* set : sets) {
            const int count = uiEnhancementSlottedFromSet(power, set);
            std::snprintf(line, sizeof line, "<color InfoBlue>%s (%d/%d)</color><br>", tr(set->pchDisplayName).c_str(),
                          count, eaSize(&set->ppBoostLists));
            body += line;
            for (int k = 0; k < eaSize(&set->ppBonuses); ++k) {
                const BoostSetBonus* bonus = set->ppBonuses[k];
                // A zero limit means no limit on that side. With a minimum of 2 and a maximum of
                // 0, a count of 3 shows the bonus and a count of 1 does not.
                if (!bonus || (bonus->iMinBoosts && count < bonus->iMinBoosts) ||
                    (bonus->iMaxBoosts && count > bonus->iMaxBoosts))
                    continue;
                // Used for the bonus power and for each of the automatic ones; a null power adds
                // no line. It reuses the line buffer, whose earlier content has already been
                // appended.
                auto bonusLine = [&](const BasePower* p) {
                    if (!p) return;
                    std::snprintf(line, sizeof line, "<color SpringGreen>%s</color><br>", tr(p->pchDisplayHelp).c_str());
                    body += line;
                };
                bonusLine(bonus->pBonusPower);
                for (int a = 0; a < eaSize(&bonus->ppAutoPowers); ++a) bonusLine(bonus->ppAutoPowers[a]);
            }
        }
    }
    g_info.description = body;
    g_info.framedPortrait = false;
    openWindow();
}

void info_Recipe(const DetailRecipe* r) {
    if (!r) return;
    info_Clear();
    infoSetHeader(nullptr, r->pchDisplayShortHelp ? r->pchDisplayShortHelp : "", r->pchDisplayName,
                  (r->flags & kRecipeFlag_NoTrade) ? "RecipeIsNoTrade" : "");
    g_info.recipe = r;
    if (r->pchEnhancementReward && *r->pchEnhancementReward) {
        // A recipe that rewards an enhancement is described by a temporary one made at the
        // recipe's level. Its text is copied before it is freed; if none can be made, the
        // description stays empty.
        uiEnhancement* e = uiEnhancementCreateFromRecipe(r, r->level, false);
        if (e) {
            const char* text = uiEnhancementGetText(e);
            g_info.description = text ? text : "";
            uiEnhancementFree(&e);
        }
    } else {
        g_info.description = tr(r->pchDisplayHelp);
    }
    openWindow();
}

void info_Salvage(const Salvage* s) {
    if (!s) return;
    info_Clear();
    infoSetHeader(icon(s->pchIcon), s->pchDisplayShortHelp, s->pchDisplayName,
                  (s->flags & kSalvageFlag_NoTrade) ? "SalvageIsNoTrade" : "");
    std::string body = tr(s->pchDisplayHelp);
    const DetailRecipe* recipes[256];
    if (s->type == kSalvageType_Invention && VTR_HOOK_INSTALLED(g_hooks, workshopRecipesUsing)) {
        body += "<br><br>" + tr("SalvageDropUseful");
        // The hook's answer is capped at the size of the array, so a larger count cannot lead the
        // loop past its end.
        const int n = std::min(g_hooks.workshopRecipesUsing(s, recipes, 256), 256);
        for (int i = 0; i < n; ++i) body += "<br>&nbsp;&nbsp;&nbsp;" + tr(recipes[i]->pchDisplayName);
    }
    if (VTR_HOOK_INSTALLED(g_hooks, recipesForSalvage) && s->pchName) {
        const int n = std::min(g_hooks.recipesForSalvage(s->pchName, recipes, 256), 256);
        if (n > 0) {
            body += "<br><br>" + tr("SalvageDropUseless");
            std::vector<const char*> seen;
            // Goes from the last recipe to the first and lists each display name once, compared
            // before translation. Names A, B, B come out as B, A.
            for (int i = n - 1; i >= 0; --i) {
                const char* name = recipes[i]->pchDisplayName ? recipes[i]->pchDisplayName : "";
                if (std::find_if(seen.begin(), seen.end(), [&](const char* o) { return !std::strcmp(o, name); }) !=
                    seen.end())
                    continue;
                seen.push_back(name);
                body += "<br>&nbsp;&nbsp;&nbsp;" + tr(name);
            }
        }
    }
    g_info.description = body;
    openWindow();
}

void info_Entity(Entity* e, int tab) {
    if (!e) return;
    const bool player = entKind(e) == kEntKindPlayer;
    // Something other than a player may be taken over by this hook. It is asked before anything is
    // cleared, so the window then keeps its subject.
    if (!player && VTR_CALL_HOOK(g_hooks, showBaseDetailAt, e)) return;
    info_Clear();
    AtlasTex* portrait = VTR_CALL_HOOK(g_hooks, portrait, e);
    const Character* c = e->pchar;
    const std::string originName = c && c->origin ? tr(c->origin->pchDisplayName) : "";
    std::string className = c && c->characterClass ? tr(c->characterClass->pchDisplayName) : "";
    // The title and second line are already finished text here, so all three flags must be set
    // before infoSetHeader or they would be looked up as message keys.
    g_info.literal = kInfoLiteralName | kInfoLiteralTitle | kInfoLiteralSecond;
    std::string title;
    if (player) {
        // The stored level counts from zero, so one is added for display; without a character the
        // level shows as 0.
        title = localizedPrintf("InfoLevel", c ? c->level + 1 : 0);
    } else {
        title = c && c->ignoreCombatMods ? tr("InfoLevelNoCombatMods")
                                         : std::string(localizedPrintf("LevelLevel", c ? c->level + 1 : 0));
        // A critter's second name is its own rank text, or its class's.
        if (e->classDisplayName && *e->classDisplayName) className = tr(e->classDisplayName);
    }
    const std::string second = localizedPrintf("OriginAndClass", originName.c_str(), className.c_str());
    infoSetHeader(portrait, title.c_str(), e->name, second.c_str());
    // The other two flags have done their work, and the name's must remain because it is read at
    // each drawing.
    g_info.literal = kInfoLiteralName;
    // Stands in until an answer replaces it or infoNotFound does. For anything but a player the
    // request goes out with tab 0.
    g_info.description = tr("RequestingData");
    openWindow();
    uiNet_sendRequestPlayerInfo(e->serverId, player ? tab : 0);
    g_info.entity = e;
    g_info.entitySlot = e->slot;
    // Just the high half of the reference is kept; shownEntity joins it with the slot to find the
    // entity again.
    g_info.entityRef = uint32_t(erGetRef(e) >> 32);
    g_info.framedPortrait = true;
}

bool infoReceivePlayer(Packet* packet) {
    for (uint32_t& w : g_info.badges) w = pktGetBits(packet, 32);
    // The word must be read even though it is dropped, or everything after it in the packet would
    // be read from the wrong place.
    if (pktGetBits(packet, 1)) pktGetBits(packet, 32);  // a word this client does not use
    return !packet->stream.errorFlags;
}

bool infoReceiveSalvageDrops(Packet* packet) {
    g_info.drops.clear();
    g_info.useless.clear();
    g_info.useful.clear();
    g_info.dropRecipes.clear();
    g_info.dropRecipeStart.clear();
    const uint32_t count = pktGetBitsPack(packet, 5);
    // The error flag is tested along with the count, so a damaged packet with a huge count ends
    // the loop as soon as reading fails.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const int id = int(pktGetBitsPack(packet, 9));
        if (packet->stream.errorFlags) break;
        const Salvage* s = salvage_GetById(id);
        if (!s) {
            errorPrintf("Could not find salvage by id for SalvageDrops info");
            continue;
        }
        // Drops over the limit are still read from the packet but not kept.
        if (g_info.drops.size() < size_t(kInfoMaxDrops)) g_info.drops.push_back(s);
    }
    // On failure the useful and useless lists are still empty, so the drops page draws no entries
    // from a half-read packet.
    if (packet->stream.errorFlags) return false;
    // Each translated name is fetched once and sorted along with its drop, by rarity first and
    // then by name; equal ones keep the packet's order.
    std::vector<std::pair<const Salvage*, std::string>> sorted;
    for (const Salvage* s : g_info.drops) sorted.push_back({s, tr(s->pchDisplayName)});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.first->rarity != b.first->rarity) return a.first->rarity < b.first->rarity;
        return a.second < b.second;
    });
    for (size_t i = 0; i < sorted.size(); ++i) g_info.drops[i] = sorted[i].first;
    const DetailRecipe* recipes[256];
    // Must follow the sort, because useful and useless store positions in the sorted list.
    for (size_t i = 0; i < g_info.drops.size(); ++i) {
        const int n = VTR_HOOK_INSTALLED(g_hooks, workshopRecipesUsing)
                          ? std::min(g_hooks.workshopRecipesUsing(g_info.drops[i], recipes, 256), 256)
                          : 0;
        if (n > 0) {
            g_info.useful.push_back(int(i));
            // The start is taken before the recipes are appended. Three drops with 2, 0 and 3
            // recipes give useful 0 and 2, starts 0 and 2, and useless 1.
            g_info.dropRecipeStart.push_back(int(g_info.dropRecipes.size()));
            g_info.dropRecipes.insert(g_info.dropRecipes.end(), recipes, recipes + n);
        } else {
            g_info.useless.push_back(int(i));
        }
    }
    return true;
}

void infoNotFound() { g_info.description = tr("InfoDataUnavailable"); }

const char* infoPreferredAlignment(const int a[kInfoAlignmentValues], bool villainSide) {
    static const char* const keys[] = {"VestralAlignment", "HeroAlignment",    "VigilanteAlignment",
                                       "RogueAlignment",   "VillainAlignment", "TyrantAlignment"};
    int64_t score[6];
    // Adds the matching counters of three groups of six, starting at 8, 15 and 21; the first cast
    // makes the whole sum 64-bit, so it cannot overflow.
    for (int i = 0; i < 6; ++i) score[i] = int64_t(a[8 + i]) + a[15 + i] + a[21 + i];
    for (int i = 0; i < 6; ++i) {
        if (score[i] == 0) continue;
        bool best = true;
        // Each score need only beat or equal the later ones, since an earlier larger one would
        // already have been returned. Ties go to the earlier key: 0, 3, 5, 5, 0, 1 gives the
        // third. If all are zero the side decides.
        for (int j = i + 1; j < 6; ++j) best = best && score[i] >= score[j];
        if (best) return keys[i];
    }
    return villainSide ? "VillainAlignment" : "HeroAlignment";
}

std::string infoAlignmentTable(const int a[kInfoAlignmentValues], uint32_t now, bool villainSide) {
    std::string t = "<table>";
    char buf[256];
    auto row = [&](const char* key, int64_t value) {
        std::snprintf(buf, sizeof buf, "<tr><td>%s</td><td>%lld</td></tr>", tr(key).c_str(), (long long)value);
        t += buf;
    };
    // Seconds since the moment in a[4] plus those already in a[5]. With now 1000000, a[4] 900000
    // and a[5] 5000 that is 105000: one day, then 18600 seconds shown as 5:10:00.
    const int64_t played = int64_t(now) - a[4] + a[5];
    std::snprintf(buf, sizeof buf, "<tr><td>%s</td><td>", tr("TimePlayedAsCurrentAlignment").c_str());
    t += buf;
    if (played >= 86400) {
        // The day part appears from one full day on, and the singular word serves until two full
        // days are reached.
        std::snprintf(buf, sizeof buf, "%lld %s, ", (long long)(played / 86400),
                      tr(played < 2 * 86400 ? "DaySingular" : "DaysPlural").c_str());
        t += buf;
    }
    const int64_t day = played % 86400;
    std::snprintf(buf, sizeof buf, "%i:%02i:%02i</td></tr>", int(day / 3600), int(day / 60 % 60), int(day % 60));
    t += buf;
    char date[64] = "N/A";
    // Zero stands for no change so far, and the row then keeps "N/A".
    if (a[6]) timeSecondsToDateString(uint32_t(a[6]), date, sizeof date);
    std::snprintf(buf, sizeof buf, "<tr><td>%s</td><td>%s</td></tr>", tr("DateOfLastAlignmentChange").c_str(), date);
    t += buf;
    std::snprintf(buf, sizeof buf, "<tr><td>%s</td><td>%s</td></tr>", tr("PreferredAlignment").c_str(),
                  tr(infoPreferredAlignment(a, villainSide)).c_str());
    t += buf;
    auto sum = [&](int from, int to) {
        int64_t s = 0;
        for (int i = from; i <= to; ++i) s += a[i];
        return s;
    };
    row("AlignmentChangeCount", a[7]);
    // The total takes in a[8] and a[13], which have no row of their own, so it can exceed the sum
    // of the four rows below.
    row("TotalAlignmentMissionsCompleted", sum(8, 13));
    row("HeroAlignmentMissionsCompleted", a[9]);
    row("VigilanteAlignmentMissionsCompleted", a[10]);
    row("RogueAlignmentMissionsCompleted", a[11]);
    row("VillainAlignmentMissionsCompleted", a[12]);
    row("TotalAlignmentTipsDismissed", a[14]);
    row("TotalMoralityMissionsCompleted", sum(15, 26));
    // Each of these rows joins two counters six places apart, which appear separately further
    // down: with a[16] = 2 and a[22] = 3 this row shows 5, the reinforce row 3 and the switch row
    // 2.
    row("HeroMoralityMissionsCompleted", int64_t(a[16]) + a[22]);
    row("VigilanteMoralityMissionsCompleted", int64_t(a[17]) + a[23]);
    row("RogueMoralityMissionsCompleted", int64_t(a[18]) + a[24]);
    row("VillainMoralityMissionsCompleted", int64_t(a[19]) + a[25]);
    row("HeroReinforceMoralityMissionsCompleted", a[22]);
    row("VigilanteReinforceMoralityMissionsCompleted", a[23]);
    row("RogueReinforceMoralityMissionsCompleted", a[24]);
    row("VillainReinforceMoralityMissionsCompleted", a[25]);
    row("HeroSwitchMoralityMissionsCompleted", a[16]);
    row("VigilanteSwitchMoralityMissionsCompleted", a[17]);
    row("RogueSwitchMoralityMissionsCompleted", a[18]);
    row("VillainSwitchMoralityMissionsCompleted", a[19]);
    row("TotalMoralityTipsDismissed", a[27]);
    return t + "</table>";
}

int infoPageKind(const char* text) {
    if (!text) return 0;
    // The whole text must equal the keyword, apart from case, so prose that merely mentions one of
    // these words is still shown as text. Null and everything else give 0, the formatted-text
    // view.
    if (!strcasecmp(text, "badge")) return 1;
    if (!strcasecmp(text, "alignment")) return 2;
    if (!strcasecmp(text, "salvage_drops")) return 3;
    if (!strcasecmp(text, "power_info")) return 4;
    return 0;
}
