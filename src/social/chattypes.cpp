// The chat vocabulary: type meanings, system channels, the colour table and colour tag runs.
#include "social/chattypes.h"

#include <cstring>

#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "social/chatmodel.h"
#include "system/hash.h"
#include "widgets/uistdbutton.h"

namespace {

// The words tied to one chat type. A letter of 0 or a null label or prefix means the type has
// none; prefixes end in a blank so that text can follow directly.
struct TypeWords {
    int type;
    const char* label;
    char letter;
    const char* prefix;
};

// Searched by type through typeWords, so a type may stand here only once, while labels and
// prefixes may repeat: 30 and 31 share both. A type without a row gets null, 0 or an empty text
// from the lookups below.
const TypeWords kTypeWords[] = {
    {4, "chatNPC", 0, nullptr},
    {5, "chatNPC", 0, nullptr},
    {7, "chatPrivate", 0, nullptr},
    {8, "chatTeam", 't', "g "},
    {9, "chatSuperGroup", 's', "sg "},
    {10, "chatLocal", 'l', "l "},
    {11, "chatBroadcast", 'b', "b "},
    {12, "chatRequest", 'r', "req "},
    {13, "chatFriend", 'f', "f "},
    {14, "chatAdmin", 0, nullptr},
    {20, "chatPrivate", 0, nullptr},
    {21, nullptr, 'a', nullptr},  // sends on the current tab's default
    {26, "chatHelp", 0, "hc "},
    {27, "chatArena", 0, nullptr},
    {29, "chatArena", 0, "ac "},
    {30, "chatAlliance", 'c', "c "},
    {31, "chatAlliance", 0, "c "},
    {33, "chatNPC", 0, nullptr},
    {45, "chatCaption", 0, nullptr},
    {46, "chatLevelingpact", 'p', "lp "},
    {48, "chatArchitect", 0, "ma "},
    {49, "chatLeague", 'g', "lc "},
    {51, "chatLookingForGroup", 0, "lfg "},
    {52, "chatPrivate", 0, nullptr},
};

const TypeWords* typeWords(int type) {
    for (const TypeWords& w : kTypeWords)
        if (w.type == type) return &w;
    return nullptr;
}

// Moves a 24-bit colour into the upper bytes and makes it opaque: 0xffa500 becomes 0xffa500ff.
constexpr uint32_t rgb(uint32_t value) { return (value << 8) | 0xffu; }

// Only the type and three colours vary between rows; the last four values are the same for the
// whole table.
constexpr ChatTypeColors row(int type, uint32_t colour, uint32_t colour2, uint32_t hover) {
    return {type, rgb(colour), rgb(colour2), rgb(hover), 0x00000000u, 0x333333ffu, 0x00000000u, 0x666666ffu};
}

// What a tag holds: the RGB part only.
uint32_t tagValue(uint32_t rgba) { return rgba >> 8; }

}  // namespace

// The upper bits of the type pick the word and the low five the bit: type 37 is bit 5 of the
// second word. A null mask or a type out of range reads as off.
bool chatTypeMaskHas(const uint32_t mask[2], int type) {
    if (!mask || type < 0 || type >= kChatTypeCount) return false;
    return (mask[type >> 5] >> (type & 31)) & 1u;
}

// Uses the same word and bit split as chatTypeMaskHas. A null mask or a type out of range changes
// nothing.
void chatTypeMaskSet(uint32_t mask[2], int type, bool on) {
    if (!mask || type < 0 || type >= kChatTypeCount) return;
    const uint32_t bit = 1u << (type & 31);
    if (on) mask[type >> 5] |= bit;
    else mask[type >> 5] &= ~bit;
}

// Two ranges plus single types. Types outside both, such as 14 or 45, do not count as speech.
bool chatIsSpeechType(int type) {
    if ((type >= 6 && type <= 13) || (type >= 59 && type <= 63)) return true;
    switch (type) {
        case 17: case 20: case 26: case 27: case 29: case 30: case 31: case 33:
        case 46: case 48: case 49: case 51: case 52:
            return true;
        default:
            return false;
    }
}

// Null both for a type without a row and for type 21, whose row has no label.
const char* chatTypeLabelKey(int type) {
    const TypeWords* w = typeWords(type);
    return w ? w->label : nullptr;
}

// Gives an empty text instead of null, so the result can be appended without a check.
const char* chatTypeLabel(int type) {
    const char* key = chatTypeLabelKey(type);
    return key ? localizedPrintf(key) : "";
}

char chatTypeLetter(int type) {
    const TypeWords* w = typeWords(type);
    return w ? w->letter : 0;
}

// Null covers an unlisted type as well as a listed one without a prefix, such as 7.
const char* chatTypeSendPrefix(int type) {
    const TypeWords* w = typeWords(type);
    return w ? w->prefix : nullptr;
}

// Each row names its key, its type, whether it can be sent on, and the types it switches together.
// The tab options depend on the first member being the row's own type, since they test only that
// one, and on memberCount matching the list, since applying walks that many members. A row that
// cannot be sent on is never offered as a tab's default.
const ChatSystemChannel chatSystemChannels[kChatSystemChannelCount] = {
    {"DamageFilter", 2, false, 1, {2}},
    {"CombatFilter", 1, false, 1, {1}},
    {"CombatSpamFilter", 19, false, 1, {19}},
    {"CombatErrorFilter", 23, false, 1, {23}},
    {"CombatHitFilter", 32, false, 1, {32}},
    {"HealFilter", 24, false, 1, {24}},
    {"HealOtherFilter", 25, false, 1, {25}},
    {"SystemFilter", 3, false, 2, {3, 16}},
    {"ErrorFilter", 15, false, 1, {15}},
    {"RewardFilter", 22, false, 1, {22}},
    {"AuctionFilter", 18, false, 1, {18}},
    {"ArchitectFilter", 47, false, 1, {47}},
    {"NPCFilter", 4, false, 2, {4, 5}},
    {"PrivateFilter", 7, false, 2, {7, 52}},
    {"LFGFilter", 51, true, 1, {51}},
    {"TeamFilter", 8, true, 1, {8}},
    {"LevelingPactFilter", 46, true, 1, {46}},
    {"SuperGroupFilter", 9, true, 1, {9}},
    {"LocalFilter", 10, true, 1, {10}},
    {"BroadcastFilter", 11, true, 1, {11}},
    {"RequestFilter", 12, true, 1, {12}},
    {"FriendFilter", 13, true, 1, {13}},
    {"EmoteFilter", 17, false, 1, {17}},
    {"AllianceFilter", 30, true, 2, {30, 31}},
    {"ArenaFilter", 29, true, 1, {29}},
    {"PetFilter", 6, false, 1, {6}},
    {"HelpFilter", 26, true, 1, {26}},
    {"EventFilter", 34, false, 1, {34}},
    {"PetDamageFilter", 38, false, 1, {38}},
    {"PetCombatFilter", 37, false, 1, {37}},
    {"PetCombatSpamFilter", 39, false, 1, {39}},
    {"PetCombatHitFilter", 42, false, 1, {42}},
    {"PetHealFilter", 40, false, 1, {40}},
    {"PetHealOtherFilter", 41, false, 1, {41}},
    {"HeroEventFilter", 43, false, 1, {43}},
    {"VillainEventFilter", 44, false, 1, {44}},
    {"RoreduzaroEventFilter", 50, false, 1, {50}},
    {"CaptionEventFilter", 45, false, 1, {45}},
    {"ArchitectGlobalFilter", 48, true, 1, {48}},
    {"LeagueFilter", 49, true, 1, {49}},
};

// Case does not matter. A null or unknown key gives null.
const ChatSystemChannel* chatSystemChannelByKey(const char* key) {
    if (!key) return nullptr;
    for (const ChatSystemChannel& c : chatSystemChannels)
        if (nocase::equal(c.key, key)) return &c;
    return nullptr;
}

// The rows rise by type but have gaps at 33, 35, 36 and 53, so a row's position is not its type;
// look rows up with chatTypeColorRow.
const ChatTypeColors chatTypeColors[kChatTypeColorRowCount] = {
    row(1, 0xffff00, 0xff0000, 0xffff00),  row(2, 0xffa500, 0xff0000, 0xffa500),
    row(3, 0x90ff90, 0x00ff00, 0x90ff90),  row(4, 0xa0a0ff, 0x5050ff, 0xa0a0ff),
    row(5, 0xa0a0ff, 0x5050ff, 0xa0a0ff),  row(6, 0xffffff, 0x5050ff, 0xffffff),
    row(7, 0xffff00, 0xffff00, 0xffff00),  row(8, 0x88ff88, 0x00aa00, 0x88ff88),
    row(9, 0x00deff, 0x00deff, 0x00deff),  row(10, 0xffffff, 0xffffff, 0xffffff),
    row(11, 0xbbbbbb, 0xbbbbbb, 0xbbbbbb), row(12, 0xff44ff, 0xa0a0ff, 0xff44ff),
    row(13, 0xffff00, 0xffa500, 0xffff00), row(14, 0xff0000, 0xff0000, 0xff0000),
    row(15, 0xffff00, 0xffffff, 0xffff00), row(16, 0xffaaff, 0xffaaff, 0xffaaff),
    row(17, 0xffffff, 0xffffff, 0xffffff), row(18, 0x00ffff, 0x0060ff, 0x00ffff),
    row(19, 0xff8800, 0xff8800, 0xff8800), row(20, 0x63e1fc, 0x63e1fc, 0x63e1fc),
    row(21, 0x63e1fc, 0x63e1fc, 0x63e1fc), row(22, 0xffff88, 0xffff88, 0xffff88),
    row(23, 0xff9966, 0xff9966, 0xff9966), row(24, 0x66ff44, 0x44ff22, 0x66ff44),
    row(25, 0x88ffaa, 0x44ff88, 0x88ffaa), row(26, 0xccffcc, 0x5050ff, 0xccffcc),
    row(27, 0xffffff, 0xffffff, 0xffffff), row(28, 0xffff00, 0xffa500, 0xffff00),
    row(29, 0xffffff, 0xff44ff, 0xffffff), row(30, 0xffd700, 0xffd700, 0xffd700),
    row(31, 0xdaa520, 0xdaa520, 0xdaa520), row(32, 0xffed61, 0xffed61, 0xffed61),
    row(34, 0xff2222, 0xff2222, 0xff2222), row(37, 0xffff00, 0xff0000, 0xffff00),
    row(38, 0xffa500, 0xff0000, 0xffa500), row(39, 0xff8800, 0xff8800, 0xff8800),
    row(40, 0x66ff44, 0x44ff22, 0x66ff44), row(41, 0x88ffaa, 0x44ff88, 0x88ffaa),
    row(42, 0xffed61, 0xffed61, 0xffed61), row(43, 0xbbbbff, 0x802080, 0xbbbbff),
    row(44, 0xff2222, 0x802080, 0xff2222), row(45, 0xa0a0ff, 0x5050ff, 0xa0a0ff),
    row(46, 0xf3f8a4, 0xf130c8, 0xff6633), row(47, 0xa2e7ee, 0xbff897, 0xa2e7ee),
    row(48, 0xa2e7ee, 0xa2e7ee, 0xbff897), row(49, 0xa2e7ee, 0xa2e7ee, 0xbff897),
    row(50, 0xffffff, 0x444444, 0xffffff), row(51, 0x00ffff, 0x008080, 0xffffff),
    row(52, 0xffff00, 0xffff00, 0xffff00), row(54, 0xffffff, 0xffffff, 0xffffff),
    row(55, 0x000000, 0x000000, 0x000000), row(56, 0x00ff00, 0x00ff00, 0x00ff00),
    row(57, 0x63e1fc, 0x63e1fc, 0x63e1fc), row(58, 0xff8800, 0xff8844, 0xff8800),
    row(59, 0xccffcc, 0xccffcc, 0xccffcc), row(60, 0xccff99, 0xccff99, 0xccff99),
    row(61, 0x99ffcc, 0x99ffcc, 0x99ffcc), row(62, 0x99ff99, 0x99ff99, 0x99ff99),
    row(63, 0x77ffff, 0x77ffff, 0x77ffff),
};

// Null for a type in one of the gaps, so callers need a fallback of their own.
const ChatTypeColors* chatTypeColorRow(int type) {
    for (const ChatTypeColors& r : chatTypeColors)
        if (r.type == type) return &r;
    return nullptr;
}

// Weighted brightness of the RGB part, with alpha ignored. The weights add up to 1, so the range
// is 0 to 255: white gives 255 and pure yellow about 227.
float chatBrightness(uint32_t c) {
    return 0.3f * float((c >> 24) & 0xff) + 0.59f * float((c >> 16) & 0xff) + 0.11f * float((c >> 8) & 0xff);
}

// Appends the colour tags and then the type's translated label to the text. The table's colours
// serve only when all five given ones are zero; a single nonzero one means the caller's set is
// used as it stands, zeros included.
void chatColorPrefix(char** out, int type, uint32_t colour, uint32_t colour2, uint32_t hover,
                     uint32_t select, uint32_t linkSelect) {
    // Filled from the table only, so both backgrounds stay 0 when the caller brings colours.
    uint32_t selectBg = 0, linkSelectBg = 0;
    if (!colour && !colour2 && !hover && !select && !linkSelect) {
        // A type without a row, such as 33, keeps all zeros and still gets its tags, by the branch
        // without a second colour.
        if (const ChatTypeColors* r = chatTypeColorRow(type)) {
            colour = r->colour;
            colour2 = r->colour2;
            hover = r->hover;
            select = r->select;
            linkSelect = r->linkSelect;
            selectBg = r->selectBg;
            linkSelectBg = r->linkSelectBg;
        }
    }
    // Links under the mouse take the bits of both colours together. Type 8 gives 0x88ff88ff,
    // brightness about 206, and goes through colorAddRGB with 40. White, at 255, has no room to
    // get lighter and takes the fixed green instead, which the tag shows as 66ff66.
    uint32_t linkHover = colour | colour2;
    if (chatBrightness(linkHover) > 240) linkHover = 0x66ff6600u;
    else colorAddRGB(&linkHover, 40);
    // The test covers alpha too: type 55 has a black second colour stored as 0x000000ff, which is
    // not zero, so its tag is still written. Only a colour2 of 0 leaves the tag out.
    if (colour2) {
        estrConcatf(out,
                    "<color #%x><color2 #%x><colorhover #%x><colorselect #%x><colorselectbg #%x>"
                    "<link #%x><linkhover #%x><linkselect #%x><linkselectbg #%x>",
                    tagValue(colour), tagValue(colour2), tagValue(hover), tagValue(select), tagValue(selectBg),
                    tagValue(colour), tagValue(linkHover), tagValue(linkSelect), tagValue(linkSelectBg));
    } else {
        estrConcatf(out,
                    "<color #%x><colorhover #%x><colorselect #%x><colorselectbg #%x>"
                    "<link #%x><linkhover #%x><linkselect #%x><linkselectbg #%x>",
                    tagValue(colour), tagValue(hover), tagValue(select), tagValue(selectBg), tagValue(colour),
                    tagValue(linkHover), tagValue(linkSelect), tagValue(linkSelectBg));
    }
    // Adds nothing for a type that has no label.
    estrAppendCString(out, chatTypeLabel(type));
}

// Fills the four colours in the order second, first, first, second. Joined user channels are tried
// before the table, so a channel's own colours win over the row of the same type number. When
// neither matches, out is left alone and keeps what the caller put there.
void chatChannelColorForType(uint32_t out[4], int type) {
    for (const ChatChannel* c : chatJoinedChannels()) {
        // A negative slot stands for no type number, so such a channel is skipped.
        if (c->slot >= 0 && kChatUserChannelFirst + c->slot == type) {
            out[0] = c->colour2;
            out[1] = c->colour;
            out[2] = c->colour;
            out[3] = c->colour2;
            return;
        }
    }
    if (const ChatTypeColors* r = chatTypeColorRow(type)) {
        out[0] = r->colour2;
        out[1] = r->colour;
        out[2] = r->colour;
        out[3] = r->colour2;
    }
}

// Picks the colours from the name alone, so the same name gets the same colours every time without
// storing them.
void chatChannelDefaultColors(ChatChannel* channel) {
    if (!channel) return;
    const uint32_t hash = hashJenkins(channel->name.data(), channel->name.size());
    // The remainder keeps the choice within the rows set aside for user channels. Were a row not
    // in the table, the channel would keep the colours it has.
    if (const ChatTypeColors* r = chatTypeColorRow(kChatUserChannelFirst + int(hash % kChatUserChannelColourRows))) {
        channel->colour = r->colour;
        channel->colour2 = r->colour2;
    }
}
