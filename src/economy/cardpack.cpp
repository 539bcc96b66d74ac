// Card packs: the card file and its index, the opened pack's results and the cards window.
#include "economy/cardpack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "app/mainloop.h"
#include "app/services.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/creation.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/staticdefine.h"
#include "core/stringutil.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "font/smf.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "textparser/parserload.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"

namespace {

constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
// From one card's left edge to the next: the box width of 173.25 and a gap of 13.0625.
constexpr float kCardStep = 186.3125f;
constexpr float kCardLeft = 38;
constexpr float kCardTop = 52;
constexpr float kCardBoxWidth = 173.25f, kCardBoxHeight = 261.25f;
constexpr float kCardSizeFactor = 1.375f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTitleShadow = 0x00000099u;

// Both pointers lead into g_sets and own nothing. They are dead once the sets are cleared, so
// cardIndexBuild must follow each load.
struct IndexedCard {
    const Card* card;
    const CardSet* set;
};

CardSetList g_sets{};
std::unordered_map<std::string, IndexedCard> g_index;
std::unordered_map<const Card*, const CardSet*> g_setOf;
CardPackState g_state;
SelectionEntry g_close{};
struct CardBlocks {
    SMFBlock* title = nullptr;
    SMFBlock* description = nullptr;
};
// The formatted text of each card drawn, owned here and keyed by the card's address. It must be
// emptied before the cards are freed, or a new card at an old address would take over its blocks.
std::map<const Card*, CardBlocks> g_blocks;

const StaticDefine kRarityCodes[] = {
    staticDefineIntRows(),      staticDefineInt("Common", 1), staticDefineInt("Uncommon", 2),
    staticDefineInt("Rare", 3), staticDefineInt("VeryRare", 4), staticDefineEnd(),
};

std::string lowered(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* text(const char* s) { return s ? s : ""; }

// An empty key gives an empty text; a key without a translation result is shown itself.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// Without an installed chat hook the line is dropped.
void chat(const std::string& line) {
    if (const auto add = VTR_HOOK_MEMBER(svcChat(), systemMessage)) add(line.c_str(), kCardChatType);
}

// Compared without regard to case; a null or unknown rarity gets "White".
const char* rarityColour(const char* rarity) {
    if (nocase::compare(text(rarity), "veryrare") == 0) return "Purple";
    if (nocase::compare(text(rarity), "rare") == 0) return "#FF5500";
    if (nocase::compare(text(rarity), "uncommon") == 0) return "#FFFF00";
    return "White";
}

// The index key: set name, product, count and rarity, parted by spaces and in lower case. Set
// "Alpha", product "Cape", count 2 and rarity "Rare" make "alpha cape 2 rare". Building and
// looking up both go through here, so the format can change only for both at once. Null parts
// count as empty.
std::string keyOf(const char* set, const char* product, int count, const char* rarity) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %d ", count);
    return lowered(std::string(text(set)) + " " + text(product) + buffer + text(rarity));
}

AtlasTex* artOf(const char* name) { return name && *name ? economyArt(name) : nullptr; }

// A missing name or picture is skipped, so a card with incomplete art still draws its other parts.
void sprite(const char* name, float x, float y, float z, float xs, float ys, uint32_t rgba) {
    if (AtlasTex* tex = artOf(name)) displaySpriteClipped(tex, x, y, z, xs, ys, rgba);
}

// Blocks are made when a card first needs them and kept until freeBlocks, so redrawing a card each
// frame reuses them.
CardBlocks& blocksOf(const Card* card) {
    CardBlocks& b = g_blocks[card];
    if (!b.title) b.title = smfblock_Create();
    if (!b.description) b.description = smfblock_Create();
    return b;
}

void freeBlocks() {
    for (auto& [card, b] : g_blocks) {
        if (b.title) smfblock_Destroy(b.title);
        if (b.description) smfblock_Destroy(b.description);
    }
    g_blocks.clear();
}

int cardsInSet(const CardSet* set) { return set ? eaSize(&set->cards) : 0; }

// The auto-flip box below the cards; a click toggles the saved option.
void autoFlipBox(float cx, float bottom, float z, float s) {
    const bool on = econOption(kOptionAutoFlip) != 0;
    sprite("Context_checkbox_empty.tga", cx + 180 * s, bottom - 40 * s, z + 2, s, s, kWhite);
    if (on) sprite("Context_checkbox_filled.tga", cx + 180 * s, bottom - 40 * s, z + 3, s, s, kWhite);
    uiTextPrint(kUiFontDefault, cx + 200 * s, bottom - 33 * s, z + 2, s, s, 0, kWhite, kWhite,
                localizedPrintf("ZiroZevaDudadAzevIdivo"));
    // The clickable area reaches from the box over its label, 300 by 25 at scale 1.
    const CBox box = {cx + 175 * s, bottom - 45 * s, cx + 475 * s, bottom - 20 * s};
    if (mouseClickHit(&box, kMouseButtonLeft) && VTR_HOOK_INSTALLED(economyHooks(), optionSet))
        economyHooks().optionSet(kOptionAutoFlip, on ? 0 : 1);
}

}  // namespace

// Count and DisplayCount are separate: Count is part of the index key and has to equal the amount
// the server sends, while DisplayCount is the number shown on the card and in chat.
const ParseTableRow ParseCard[] = {
    {"Product", kPool, offsetof(Card, product), 0, nullptr, 0},
    {"Rarity", kPool, offsetof(Card, rarity), 0, nullptr, 0},
    {"Title", kPool, offsetof(Card, title), 0, nullptr, 0},
    {"Category", kPool, offsetof(Card, category), 0, nullptr, 0},
    {"DisplayCount", TOK_INT, offsetof(Card, displayCount), 0, nullptr, 0},
    {"Description", kPool, offsetof(Card, description), 0, nullptr, 0},
    {"Border", kPool, offsetof(Card, border), 0, nullptr, 0},
    {"Icon", kPool, offsetof(Card, icon), 0, nullptr, 0},
    {"Number", TOK_INT, offsetof(Card, number), 0, nullptr, 0},
    {"Count", TOK_INT, offsetof(Card, count), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseCardSet[] = {
    {"Name", kPool, offsetof(CardSet, name), 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(CardSet, displayName), 0, nullptr, 0},
    {"Icon", kPool, offsetof(CardSet, icon), 0, nullptr, 0},
    {"CardBack", kPool, offsetof(CardSet, cardBack), 0, nullptr, 0},
    {"Salvage", kPool, offsetof(CardSet, salvage), 0, nullptr, 0},
    {"Card", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CardSet, cards), sizeof(Card), ParseCard, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The table of the whole file, a series of Set blocks, which is why it has no End row of its own.
const ParseTableRow ParseCardSetList[] = {
    {"Set", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CardSetList, sets), sizeof(CardSet), ParseCardSet, 0},
    {},
};

CardSetList& cardSets() { return g_sets; }

// Rebuilds both maps from g_sets. Null sets and cards are passed over.
void cardIndexBuild() {
    g_index.clear();
    g_index.reserve(256);
    g_setOf.clear();
    // Walked from the last card to the first, each key kept by the first card it meets: the
    // later of two cards with one key wins.
    for (int i = eaSize(&g_sets.sets) - 1; i >= 0; --i) {
        const CardSet* set = g_sets.sets[i];
        if (!set) continue;
        for (int k = eaSize(&set->cards) - 1; k >= 0; --k) {
            const Card* card = set->cards[k];
            if (!card) continue;
            // Every card gets its set here, including one that loses its key to a later card.
            g_setOf[card] = set;
            g_index.emplace(keyOf(set->name, card->product, card->count, card->rarity), IndexedCard{card, set});
        }
    }
}

// The order matters. The pack state and the text blocks hold card addresses, so they are emptied
// before StructClearAndZero gives up the old cards, and the index is built only when the new ones
// are in place.
void salvageCardsLoad() {
    g_state = CardPackState{};
    freeBlocks();
    StructClearAndZero(ParseCardSetList, &g_sets, sizeof g_sets);
    ParserLoadFiles(nullptr, kCardsFile, kCardsBin, 0, ParseCardSetList, &g_sets, nullptr, nullptr, nullptr);
    cardIndexBuild();
}

// The key is lowered here too, so a caller may pass any case. Null and unknown keys give null.
const Card* cardIndexFind(const char* key) {
    if (!key) return nullptr;
    const auto found = g_index.find(lowered(key));
    return found == g_index.end() ? nullptr : found->second.card;
}

const CardSet* cardSetOf(const Card* card) {
    const auto found = g_setOf.find(card);
    return found == g_setOf.end() ? nullptr : found->second;
}

const StaticDefine* cardRarityCodes() { return kRarityCodes; }

const CardPackState& cardPack() { return g_state; }

// Gives, for a rare card of display count 2, the received text, a colon, the title, then the
// rarity inside a font tag of colour #FF5500, then ", x2". The count stands after the closing tag
// and so keeps the normal colour.
std::string cardAnnouncementText(const Card* card) {
    if (!card) return {};
    std::string line = tr("ReceivedCardString") + ": " + tr(card->title) + ", ";
    line += std::string("<font color='") + rarityColour(card->rarity) + "'>";
    char count[32];
    std::snprintf(count, sizeof count, ", x%d", card->displayCount);
    return line + tr(card->rarity) + "</font>" + count;
}

// The code is the server's: shown as text, never as markup.
std::string cardRewardText(const char* code, int count) {
    char amount[32];
    std::snprintf(amount, sizeof amount, ", x%d", count);
    return tr("ReceivedCardString") + ": " + strEscapeMarkup(text(code)) + amount;
}

void cardAnnounce(const Card* card) {
    if (card) chat(cardAnnouncementText(card));
}

// Tells each result not yet told, and marks it first, so calling this again says nothing twice.
void cardPackAnnounceHidden() {
    for (int i = 0; i < g_state.count; ++i) {
        CardPackEntry& e = g_state.cards[i];
        if (e.announced) continue;
        e.announced = true;
        cardAnnounce(e.card);
    }
}

// Starts a new pack. A salvage name that no set carries leaves the current pack as it was; if
// several sets carry it, the last one is taken.
void cardPackBegin(const char* salvageName) {
    const CardSet* found = nullptr;
    for (int i = 0; i < eaSize(&g_sets.sets); ++i) {
        const CardSet* set = g_sets.sets[i];
        if (set && nocase::compare(text(set->salvage), text(salvageName)) == 0) found = set;
    }
    if (!found) return;
    g_state.set = found;
    // Has to come before the count is set to 0, or cards of the previous pack still face down
    // would never be told.
    cardPackAnnounceHidden();
    g_state.count = 0;
    for (CardPackEntry& e : g_state.cards) {
        e.announced = true;
        e.progress = 0;
    }
    // Results can arrive before the window has opened. Until its first draw this flag keeps
    // cardPackWindow from taking the closed window for one the player has shut, which would give
    // the cards away in chat.
    g_state.notYetDrawn = true;
}

// Takes one result of the opened pack. A result without a matching card is told in chat by its
// code and takes no slot.
void cardPackAdd(const char* code, int count, const char* rarity) {
    char cut[9] = {};
    // Only the first eight characters of the code take part in the lookup, so "ABCDEFGHIJ" is
    // sought as "ABCDEFGH". The chat line for an unknown code uses the full text.
    std::snprintf(cut, sizeof cut, "%.8s", text(code));
    const Card* card = cardIndexFind(keyOf(g_state.set ? g_state.set->name : "", cut, count, rarity).c_str());
    if (!card) {
        chat(cardRewardText(code, count));
        return;
    }
    if (g_state.count >= kCardPackMax) {
        cardAnnounce(card);  // not shown, still told
        return;
    }
    CardPackEntry& e = g_state.cards[g_state.count++];
    e.card = card;
    e.announced = false;
    e.progress = 0;
}

// Moves the turning cards on by 0.1 for each tick and tells each card once it is fully turned.
// With autoFlip the cards turn one after another, left to right; without it, each card already
// started turns by itself.
void cardPackAdvance(float ticks, bool autoFlip) {
    float step = 0.1f * ticks;
    for (int i = 0; i < g_state.count; ++i) {
        CardPackEntry& e = g_state.cards[i];
        if (autoFlip) {
            if (step <= 0) break;
            if (e.progress >= kCardTurned) continue;
            const float next = e.progress + step;
            if (next > kCardTurned) {
                // What this card does not need goes to the next one, so the pace does not depend
                // on the frame rate. After 4 ticks the step is 0.4; a card lacking 0.25 is
                // finished and the next gets 0.15.
                step = next - kCardTurned;
                e.progress = kCardTurned;
            } else {
                e.progress = next;
                step = 0;
            }
        } else {
            // A progress of 0 is a card still waiting for its click.
            if (e.progress <= 0 || e.progress >= kCardTurned) continue;
            e.progress = std::min(kCardTurned, e.progress + step);
        }
        if (e.progress >= kCardTurned && !e.announced) {
            e.announced = true;
            cardAnnounce(e.card);
        }
    }
}

// Refuses an index outside the pack and a card already started. The tiny progress is enough to
// mark the card as started, since cardPackAdvance passes over those at 0.
bool cardPackStartTurn(int index) {
    if (index < 0 || index >= g_state.count || g_state.cards[index].progress > 0) return false;
    g_state.cards[index].progress = 0.001f;
    return true;
}

// The progress runs in stages: from 0 to 1 the back narrows to nothing, from 1 to 2 the front
// widens, and from 2 to 3 title and description fade in. The height stays the same throughout,
// which makes the card seem to turn about its upright middle.
void cardDraw(const Card* card, float x, float y, float z, float scale, float progress) {
    if (!card) return;
    const CardSet* set = cardSetOf(card);
    const float h = kCardSizeFactor * scale;
    if (progress < 1) {
        if (AtlasTex* back = artOf(set ? set->cardBack : nullptr)) {
            // At progress 0.25 the back is drawn at 0.75 of its width and moved right by an eighth
            // of it, so it shrinks evenly from both sides.
            const float width = artWidth(back) * h;
            const float shown = 1 - progress;
            displaySpriteClipped(back, x + width * (1 - shown) / 2, y, z, h * shown, h, kWhite);
        }
        return;
    }
    // The front's horizontal scale: 0 at progress 1, half of h at 1.5, and equal to h from 2 on.
    const float w = h * std::min(progress - 1, 1.0f);
    AtlasTex* border = artOf(card->border);
    const float fullWidth = border ? artWidth(border) * h : kCardBoxWidth * scale;
    const float left = x + (fullWidth - (border ? artWidth(border) * w : 0)) / 2;
    if (border) displaySpriteClipped(border, left, y, z + 1, w, h, kWhite);
    sprite(card->icon, left, y + 45 * scale, z + 2, w, h, kWhite);
    sprite(set ? set->icon : nullptr, left + 49 * w, y + 6.5f * h, z + 3, w, h, kWhite);
    sprite("SuperPackTextBox.tga", left, y + 47.5f * h, z + 2, w, h, kWhite);
    if (card->displayCount >= 2) {
        char count[32];
        std::snprintf(count, sizeof count, "x%d", card->displayCount);
        uiTextPrint(kUiFontDefault, left + 100 * w, y + 20 * h, z + 4, 0.75f * w, 0.75f * h, 0, kWhite, kWhite, count);
    }
    // By now w equals h, so the text is laid out at the card's final width and not at each width
    // of the turn.
    if (progress >= 2) {
        // Progress 2.5 gives an alpha of 127, and 3 or more gives 255.
        const uint32_t alpha = uint32_t(std::clamp((progress - 2) * 255, 0.0f, 255.0f));
        // A copy, so the fading does not touch the shared defaults.
        SmfTextDefaults attribs = smfDefaultAttribs;
        attribs.value[kSmfStackA] = intptr_t(alpha);
        CardBlocks& b = blocksOf(card);
        // The card file's own texts; their markup is obeyed, their links are not followed.
        smf_ParseAndFormat(tr(card->title).c_str(), b.title, left + 10 * w, y + 10 * h, z + 5, 110 * w, 21 * h, false,
                           false, false, &attribs, nullptr);
        smf_ParseAndFormat(tr(card->description).c_str(), b.description, left + 10 * w, y + 130 * h, z + 5, 110 * w,
                           110 * h, false, false, false, &attribs, nullptr);
    }
    uiTextPrint(kUiFontDefault, left + 10 * w, y + 180 * h, z + 4, 0.75f * w, 0.75f * h, 0, kWhite, kWhite,
                tr(card->category).c_str());
    char number[32];
    // The total is the number of cards in the set, and 0 for a card without a set.
    std::snprintf(number, sizeof number, "%d/%d", card->number, cardsInSet(set));
    uiTextPrint(kUiFontDefault, left + 95 * w, y + 180 * h, z + 4, 0.75f * w, 0.75f * h, 0, kWhite, kWhite, number);
}

// The draw function of the cards window. It also drives the turning: cards move only while this
// runs, and they are advanced before clicks are taken, so a card clicked now makes its first real
// step in the next frame.
int cardPackWindow() {
    EconWindowDims d;
    if (!econWindowDims(kWindowCardPack, &d)) {
        // Closed by the player: whatever stayed face down is still told.
        if (!g_state.notYetDrawn) cardPackAnnounceHidden();
        return 0;
    }
    // From here on, finding the window closed means that the player has seen the pack.
    g_state.notYetDrawn = false;
    const float s = d.s;
    {
        // The frame is given in unscaled coordinates, so position and size are both taken back
        // from screen scale. The lower bound keeps the division from meeting a zero scale.
        float rx = d.x, ry = d.y, sx = 1, sy = 1;
        unscaleFromScreen(&rx, &ry, true);
        creatorScreenScale(&sx, &sy);
        drawGlobalFrame(rx, ry, d.z, d.w / std::max(sx, 0.001f), d.h / std::max(sy, 0.001f));
    }
    const UIBox clip = {d.x + 3 * s, d.y + 3 * s, d.w - 6 * s, d.h - 6 * s};
    clipperPush(&clip);
    const float centre = d.x + d.w / 2, bottom = d.y + d.h;
    autoFlipBox(centre, bottom, d.z, s);
    // Read after autoFlipBox, whose click may have just changed the option.
    const bool autoFlip = econOption(kOptionAutoFlip) != 0;
    cardPackAdvance(TIMESTEP, autoFlip);
    if (!autoFlip)
        uiTextPrint(kUiFontDefault, centre, bottom - 60 * s, d.z + 2, s, s, kUiPrintCentreX, kWhite, kWhite,
                    localizedPrintf("ClickToFlipString"));
    for (int i = 0; i < g_state.count; ++i) {
        // At scale 1 the third card, i = 2, starts 38 + 372.625 = 410.625 from the window's left
        // edge.
        const float cx = d.x + (kCardLeft + kCardStep * float(i)) * s, cy = d.y + kCardTop * s;
        CardPackEntry& e = g_state.cards[i];
        // Only a card still face down reacts to the mouse, and only when the cards do not turn by
        // themselves.
        if (!autoFlip && e.progress == 0) {
            const CBox box = {cx, cy, cx + kCardBoxWidth * s, cy + kCardBoxHeight * s};
            if (mouseCollision(&box)) {
                cursorSet(nullptr, "cursor_hand_open.tga", 0, 0, 0);
                if (mouseClickHit(&box, kMouseButtonLeft)) cardPackStartTurn(i);
            }
        }
        cardDraw(e.card, cx, cy, d.z + 5, s, e.progress);
    }
    if (g_state.set) {
        const std::string title = tr(g_state.set->displayName);
        // The shadow is the same title, 2 to the right and 2 down, one layer beneath the white
        // text.
        uiTextPrint(kUiFontDefault, centre + 2 * s, d.y + 25 * s, d.z + 6, s, s, kUiPrintCentreX, kTitleShadow,
                    kTitleShadow, title.c_str());
        uiTextPrint(kUiFontDefault, centre, d.y + 23 * s, d.z + 7, s, s, kUiPrintCentreX, kWhite, kWhite, title.c_str());
    }
    // Every path from clipperPush leads here. The close button comes after it and so is not cut by
    // the cards' clip box.
    clipperPop();
    g_close.pictures[0] = "icon_lt_closewindow_0";
    g_close.help = "CloseString";
    // This only asks for the window to close. Cards still face down are told by a later call, when
    // econWindowDims fails.
    if (drawCircularButton(&g_close, d.x + d.w - 20 * s, d.y + 20 * s, d.z + 10, 0.75f * s, kWhite, 0, nullptr) ==
        kCreatorClicked)
        gcmdWindowClose(kWindowCardPack);
    return 0;
}

// Each service table is read, changed in the members that belong to the cards, and written back,
// so entries installed by others are kept.
void cardPackInstall() {
    windowSetDrawFunction(kWindowCardPack, &cardPackWindow);
    EconomyServices economy = svcEconomy();
    economy.loadSalvageCards = &salvageCardsLoad;
    svcSetEconomy(economy);
    GameCmdServices game = commGameCmdServices();
    game.salvageOpenSelect = &cardPackBegin;
    // The service passes the rarity before the amount, cardPackAdd takes them the other way round.
    game.salvageOpenAddResult = [](const char* item, const char* kind, int amount) { cardPackAdd(item, amount, kind); };
    game.itemKinds = &cardRarityCodes;
    commSetGameCmdServices(game);
}

// The loaded sets and their index stay, so a pack can be opened again without another load.
void cardPackResetForTests() {
    g_state = CardPackState{};
    g_close = SelectionEntry{};
    freeBlocks();
}
