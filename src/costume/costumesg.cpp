// Supergroup colour codes, the supergroup-mode costume and its messages.
#include "costume/costumesg.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "net/packet.h"
#include "protocol/groups.h"
#include "system/color.h"

namespace {

// Packs part colours into 2-bit codes, 1 for the part's own colour and 2 or 3 for the first or
// second supergroup colour, and turns such codes back into colours on a costume. Building the
// supergroup costume clones the current one, may put the emblem on its chest detail, then decodes
// the player's stored masks over it. The mask calls for the costume screens work on the costume
// that g_hooks supplies and change no costume while that hook is not installed. g_saved is one
// shared buffer, so a save must come before a restore, and a second save replaces the first.
constexpr int kPartsPerWordGroup = 15;
constexpr int kSetIndexBits = 5;
// What an empty or absent part is saved as; a restore writes these four values into the part at
// that slot.
constexpr uint32_t kSavedEmpty[4] = {0xFF1F1F1Fu, 0xFFE3E3E3u, 0xFF1F1F1Fu, 0xFFE3E3E3u};

CostumeSgHooks g_hooks;
uint32_t g_saved[kCostumePartSlots][4];

// Taking the smallest of the three bounds keeps the mask loops inside the parts array and the slot
// range even when numParts disagrees with the array size.
int partLimit(const Costume* c) {
    return std::min({c->numParts, eaSize(&c->parts), int(kCostumePartSlots)});
}

// The word and shift of a part's colour, or -1 for colours that keep their own always.
int wordOf(int slot, int color, int* shift) {
    // The first 15 parts have codes for colours 0 and 1 alone, in words 0 and 1: slot 3, colour 1
    // gives word 1 and shift 6.
    if (slot < kPartsPerWordGroup) {
        *shift = 2 * slot;
        return color < 2 ? color : -1;
    }
    *shift = 2 * (slot - kPartsPerWordGroup);
    // Later parts have codes for four colours, in words 2 to 5: slot 17, colour 2 gives word 4 and
    // shift 4.
    return 2 + color;
}

// Null when the name is no known body part or the costume's array is too short to hold it, so
// callers test the result.
CostumePart* partNamed(Costume* c, const char* name) {
    const int index = bodyPartIndexFromName(name);
    return index >= 0 && index < eaSize(&c->parts) ? c->parts[index] : nullptr;
}

bool isNone(const char* s) { return !s || !*s || nocase::equal(s, "none"); }

const char* chestStyle(Costume* c) {
    const CostumePart* chest = partNamed(c, "Chest");
    const CostumePart* detail = partNamed(c, "ChestDetail");
    const char* geo = chest ? chest->geometry : nullptr;
    // This test has to precede the loop, because "jackets" contains "jacket" and would match
    // there.
    if (geo && strstri(geo, "jackets"))
        return detail && !isNone(detail->geometry) ? detail->geometry : "top";
    for (const char* style : {"tight", "jacket", "baggy", "armored", "robe", "shirt"})
        if (geo && strstri(geo, style)) return style;
    return "tight";
}

Costume* editedSgCostume() {
    if (VTR_HOOK_INSTALLED(g_hooks, editedSgCostume)) return g_hooks.editedSgCostume();
    return nullptr;
}

}  // namespace

void costumeSgSetHooks(const CostumeSgHooks& hooks) { g_hooks = hooks; }
const CostumeSgHooks& costumeSgHooks() { return g_hooks; }

void costume_EncodeSgMasks(const Costume* c, uint32_t sg1, uint32_t sg2, uint32_t out[6]) {
    // Zeroed words let the codes be ORed in. Fields without a part stay 0, which decoding leaves
    // alone just as it does 1.
    std::memset(out, 0, sizeof(uint32_t) * kCostumeSgMaskWords);
    for (int slot = 0; slot < partLimit(c); ++slot)
        for (int color = 0; color < 4; ++color) {
            int shift = 0;
            const int word = wordOf(slot, color, &shift);
            if (word < 0) continue;
            const uint32_t value = c->parts[slot]->color[color];
            // If both supergroup colours are equal, sg1 wins and the code is 2; at shift 6 it adds
            // 2 << 6 = 0x80 to the word.
            const uint32_t code = value == sg1 ? 2 : value == sg2 ? 3 : 1;
            out[word] |= code << shift;
        }
}

void costume_DecodeSgMasks(Costume* c, uint32_t sg1, uint32_t sg2, const uint32_t masks[6]) {
    for (int slot = 0; slot < partLimit(c); ++slot)
        for (int color = 0; color < 4; ++color) {
            int shift = 0;
            const int word = wordOf(slot, color, &shift);
            if (word < 0) continue;
            const uint32_t code = masks[word] >> shift & 3;
            if (code == 2) c->parts[slot]->color[color] = sg1;
            if (code == 3) c->parts[slot]->color[color] = sg2;
        }
}

bool costume_SgColors(const Entity* e, uint32_t* sg1, uint32_t* sg2) {
    // On false the two outputs are left untouched, so callers must test the result before using
    // them.
    if (!e || !e->supergroup) return false;
    *sg1 = endianSwapU32(e->supergroup->colours[0]);
    *sg2 = endianSwapU32(e->supergroup->colours[1]);
    return true;
}

// The stored masks, not the present colours, decide what is replaced, so this can be repeated
// after the supergroup's colours change.
void costume_ApplySgColors(Entity* e) {
    uint32_t sg1 = 0, sg2 = 0;
    if (!e || !e->pl || !e->pl->sgCostume || !costume_SgColors(e, &sg1, &sg2)) return;
    costume_DecodeSgMasks(e->pl->sgCostume, sg1, sg2, e->pl->sgColorMasks);
}

Costume* costume_MakeSupergroupCostume(Entity* e) {
    if (!e || !e->pl) return nullptr;
    if (e->pl->sgCostume) costume_Destroy(e->pl->sgCostume);
    // The player data owns this costume; clearing the pointer here means the early return below
    // leaves no reference to the destroyed one.
    e->pl->sgCostume = nullptr;
    const Costume* current = entCurrentCostume(e);
    if (!current) return nullptr;
    Costume* sg = e->pl->sgCostume = costume_Clone(current);
    const char* emblem = e->supergroup ? e->supergroup->emblem : nullptr;
    StashTable names = costumeMenuTables().partNames;
    // The emblem must be shown, non-empty and a key of the partNames table; otherwise the clone
    // keeps its own chest detail.
    if (!e->pl->hideEmblem && emblem && *emblem && names && [&] { intptr_t v = 0; return stashFindValue(names, emblem, &v); }()) {
        // Chosen before the geometry is overwritten, since a "jackets" chest takes the detail's
        // present geometry as its style.
        const char* style = chestStyle(sg);
        const int detailIndex = bodyPartIndexFromName("ChestDetail");
        if (CostumePart* detail = partNamed(sg, "ChestDetail")) {
            costume_SetPartGeometry(style, sg, detailIndex);
            costume_SetPartTex1("base", sg, detailIndex);
            costume_SetPartTex2(emblem, sg, detailIndex);
            // A detail without a region takes the chest's region and body set names, so it is
            // filed with the part it sits on.
            if (!detail->regionName) {
                const CostumePart* chest = partNamed(sg, "Chest");
                const BodyPart* bp = bodyPartAt(detailIndex);
                costume_SetPartNames(bp ? bp->name : nullptr, detailIndex, sg, chest ? chest->regionName : nullptr,
                                     chest ? chest->bodySetName : nullptr);
            }
        }
    }
    costume_ApplySgColors(e);
    return sg;
}

void costume_ComputeSgColorMasks(Entity* e, uint32_t out[6]) {
    // The result is valid even without an edited costume or a supergroup: every field then reads
    // 01, own colour.
    std::fill(out, out + kCostumeSgMaskWords, kCostumeSgOwnColors);
    uint32_t sg1 = 0, sg2 = 0;
    const Costume* c = editedSgCostume();
    if (c && costume_SgColors(e, &sg1, &sg2)) costume_EncodeSgMasks(c, sg1, sg2, out);
}

void costume_ApplySgColorMasks(Entity* e, const uint32_t masks[6]) {
    uint32_t sg1 = 0, sg2 = 0;
    if (Costume* c = editedSgCostume(); c && costume_SgColors(e, &sg1, &sg2)) costume_DecodeSgMasks(c, sg1, sg2, masks);
}

void costume_SaveColors(const Costume* c) {
    for (int slot = 0; slot < kCostumePartSlots; ++slot) {
        const CostumePart* part = c && slot < c->numParts && slot < eaSize(&c->parts) ? c->parts[slot] : nullptr;
        if (!part || costume_PartIsEmpty(part)) std::memcpy(g_saved[slot], kSavedEmpty, sizeof kSavedEmpty);
        else std::memcpy(g_saved[slot], part->color, sizeof g_saved[slot]);
    }
}

void costume_RestoreColors(Costume* c) {
    if (!c) return;
    for (int slot = 0; slot < eaSize(&c->parts) && slot < kCostumePartSlots; ++slot)
        std::memcpy(c->parts[slot]->color, g_saved[slot], sizeof g_saved[slot]);
}

void sgColor_Receive(Packet* packet) {
    const int set = int(pktGetBits(packet, kSetIndexBits));
    uint32_t words[kCostumeSgColorSets][kCostumeSgMaskWords];
    for (auto& w : words) {
        for (uint32_t& word : w) word = pktGetBits(packet, 32);
        // A set sent as zeros is stored as own-colour codes, so no stored set consists of zero
        // words.
        if (std::all_of(w, w + kCostumeSgMaskWords, [](uint32_t x) { return x == 0; }))
            std::fill(w, w + kCostumeSgMaskWords, kCostumeSgOwnColors);
    }
    if (packet->stream.errorFlags) return;
    Entity* e = entPlayerPtr();
    // Both entries may be the same costume; writing it twice gives the same result.
    Costume* costumes[2] = {e ? entCurrentCostume(e) : nullptr, e ? e->costume : nullptr};
    for (Costume* c : costumes) {
        if (!c) continue;
        // Five bits can name 32 sets; a costume holds six.
        if (set < kCostumeSgColorSets) c->sgColorSet = set;
        // The 36 words are copied even when the set index is out of range; the costume then keeps
        // its earlier sgColorSet.
        std::memcpy(c->sgColorMasks, words, sizeof words);
    }
    VTR_CALL_HOOK(g_hooks, colorSetsReceived, words);
}

void sgEmblem_Receive(Packet* packet) {
    StashTable names = costumeMenuTables().partNames;
    // The order geometry, texture1, texture2 and the string table must match sgEmblem_Send. The
    // strings are read before any check, so the message is consumed even when it is not applied.
    const char* geometry = pktGetIndexedString(packet, names);
    const char* tex1 = pktGetIndexedString(packet, names);
    const char* tex2 = pktGetIndexedString(packet, names);
    Costume* c = editedSgCostume();
    const int index = bodyPartIndexFromName("ChestDetail");
    if (packet->stream.errorFlags || !c || index < 0 || index >= eaSize(&c->parts)) return;
    costume_SetPartGeometry(geometry, c, index);
    costume_SetPartTex1(tex1, c, index);
    costume_SetPartTex2(tex2, c, index);
}

void sgEmblem_Send(const Costume* c, Packet* packet) {
    StashTable names = costumeMenuTables().partNames;
    const int index = bodyPartIndexFromName("ChestDetail");
    const CostumePart* part = c && index >= 0 && index < eaSize(&c->parts) ? c->parts[index] : nullptr;
    // Three strings are sent even without a part, because the reader expects a fixed number of
    // fields.
    pktSendIndexedString(packet, part ? part->geometry : nullptr, names);
    pktSendIndexedString(packet, part ? part->texture1 : nullptr, names);
    pktSendIndexedString(packet, part ? part->texture2 : nullptr, names);
}
