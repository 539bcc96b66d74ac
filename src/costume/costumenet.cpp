// The costume wire form and its histories.
#include "costume/costumenet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "textparser/structops.h"

namespace {

// Send and receive pass the same starting width to the packed-integer calls, so changing a width
// on one end alone puts every later read out of step.
constexpr int kBodyTypeStartWidth = 6;
constexpr int kPartCountStartWidth = 4;
constexpr int kSgColorSetBits = 3;
constexpr int kNpcEntryBits = 6;
// Six bits count up to (1 << 6) - 1 = 63, which is where npcCostume_Send cuts the list.
constexpr int kNpcEntryMax = (1 << kNpcEntryBits) - 1;

// Callers test this after a run of reads rather than after each one, so values read in between
// mean nothing until it has returned false.
bool readFailed(const Packet* packet) {
    return bsGetErrorFlags(&packet->stream) != kBsErrorNone;
}

// Entries in first-sent order and the bits that address them.
template <class T>
struct History {
    T entries[kCostumeHistoryMax];
    int count = 0;
    int bits = 0;

    void reset() {
        count = 0;
        bits = 0;
    }
    // Full histories take no more entries, on both ends alike.
    void append(T value) {
        if (count >= kCostumeHistoryMax) return;
        // Widens the index just enough to address the entry about to be stored. Going from one
        // entry to two gives 1 bit, the third gives 2, the fifth gives 3, and a full 120 entries
        // need 7. Both ends must append at the same points, or their widths and positions drift
        // apart.
        if ((1 << bits) - 1 < count) ++bits;
        entries[count++] = value;
    }
};

// One pair serves both directions at file scope, so a send and a receive cannot be interleaved.
// Each starts by resetting both.
History<const char*> g_names;
History<uint32_t> g_colors;

// Matching ignores case, so a name repeated in another spelling arrives in the spelling first
// sent. Null entries, which a receiver stores for unknown slots, are skipped.
int findName(const char* text) {
    for (int i = 0; i < g_names.count; ++i)
        if (g_names.entries[i] && nocase::equal(g_names.entries[i], text)) return i;
    return -1;
}

int findColor(uint32_t color) {
    for (int i = 0; i < g_colors.count; ++i)
        if (g_colors.entries[i] == color) return i;
    return -1;
}

// A back-reference: bit 1, then the position when more than one entry could be meant.
template <class T>
void sendReference(Packet* packet, const History<T>& history, int index) {
    pktSendBits(packet, 1, 1);
    // With a single entry the position can only be 0, so the leading bit is the whole reference.
    if (history.count > 1) pktSendBits(packet, history.bits, uint32_t(index));
}

// The position a back-reference names; -1 when it names no entry.
template <class T>
int receiveReference(Packet* packet, const History<T>& history) {
    // No position bits are read for an empty or one-entry history, mirroring sendReference. Beyond
    // that the width can address more than is stored: five entries use 3 bits, so a position of 6
    // is possible and gives -1.
    if (history.count == 0) return -1;
    if (history.count == 1) return 0;
    const uint32_t index = pktGetBits(packet, history.bits);
    if (readFailed(packet)) return -1;
    return index < uint32_t(history.count) ? int(index) : -1;
}

bool fourColors(const char* fx) {
    return fx && !nocase::equal(fx, "None");
}

}  // namespace

void costume_ResetHistories() {
    g_names.reset();
    g_colors.reset();
}

// Sending "A", "B", "a" to fresh histories writes a 0 bit and a table string twice, then a 1 bit
// and the one-bit position 0. The name is appended only after it is sent, as the receiver can
// store it only after reading it.
void costume_SendHistoryString(Packet* packet, const char* text) {
    // A null name therefore arrives as "None", not as null.
    if (!text) text = "None";
    const int index = findName(text);
    if (index >= 0) {
        sendReference(packet, g_names, index);
        return;
    }
    pktSendBits(packet, 1, 0);
    pktSendIndexedString(packet, text, costumeMenuTables().partNames);
    // The history keeps the string cache's pointer instead of the caller's, whose text may not
    // last until the next lookup.
    g_names.append(stringCacheAdd(text));
}

bool costume_ReceiveHistoryString(Packet* packet, const char** text) {
    *text = nullptr;
    if (pktGetBits(packet, 1) == 1) {
        // A reference past the entries names nothing; its bits were the right ones all the same.
        const int index = receiveReference(packet, g_names);
        if (index >= 0) *text = g_names.entries[index];
        return !readFailed(packet);
    }
    // An empty or unknown table slot is a null name, kept in the history as the sender keeps
    // what it sent.
    const char* read = pktGetIndexedString(packet, costumeMenuTables().partNames);
    // A name cut off by the end of the message is neither stored nor handed out; the output stays
    // null.
    if (readFailed(packet)) return false;
    g_names.append(read);
    *text = read;
    return true;
}

void costume_SendHistoryColor(Packet* packet, uint32_t color) {
    const int index = findColor(color);
    if (index >= 0) {
        sendReference(packet, g_colors, index);
        return;
    }
    pktSendBits(packet, 1, 0);
    // The colour travels as a signed value and is cast back to unsigned on receipt, which restores
    // the same 32 bits.
    pktSendIndexedValue(packet, int(color), costumeMenuTables().colors);
    g_colors.append(color);
}

bool costume_ReceiveHistoryColor(Packet* packet, uint32_t* color) {
    *color = 0;
    if (pktGetBits(packet, 1) == 1) {
        const int index = receiveReference(packet, g_colors);
        if (index >= 0) *color = g_colors.entries[index];
        return !readFailed(packet);
    }
    const uint32_t read = uint32_t(pktGetIndexedValue(packet, costumeMenuTables().colors));
    if (readFailed(packet)) return false;
    g_colors.append(read);
    *color = read;
    return true;
}

void costume_Send(Packet* packet, const Costume* costume) {
    costume_ResetHistories();
    StashTable setNames = costumeMenuTables().setNames;
    // A presence bit keeps a null file name null at the far end, since the string coder alone
    // would turn it into "None".
    pktSendBits(packet, 1, costume->entTypeFile ? 1 : 0);
    if (costume->entTypeFile) costume_SendHistoryString(packet, costume->entTypeFile);
    pktSendBits(packet, 1, costume->filePrefix ? 1 : 0);
    if (costume->filePrefix) costume_SendHistoryString(packet, costume->filePrefix);
    pktSendBitsPack(packet, kBodyTypeStartWidth, uint32_t(costume->bodyType));
    pktSendBits(packet, 32, costume->skinColor);
    pktSendBits(packet, 1, costume->scalesConverted ? 1 : 0);
    pktSendBits(packet, kSgColorSetBits, uint32_t(costume->sgColorSet));
    // This bit tells the receiver that every scale is a whole float and that each part ends with
    // its region and body set names.
    pktSendBits(packet, 1, 1);  // full format
    for (const auto& set : costume->sgColorMasks)
        for (uint32_t mask : set)
            pktSendBits(packet, 32, mask);
    for (float scale : costume->scales)
        pktSendF32(packet, scale);

    // Receivers refuse more parts than body parts, and the histories could not hold them.
    const int count =
        std::max(0, std::min({costume->numParts, bodyPartCount(), eaSize(&costume->parts)}));
    // A complete costume costs one bit for its count, and the receiver fills in its own
    // bodyPartCount(), so both ends must agree on that number.
    if (count == bodyPartCount()) {
        pktSendBits(packet, 1, 0);
    } else {
        pktSendBits(packet, 1, 1);
        pktSendBitsPack(packet, kPartCountStartWidth, uint32_t(count));
    }
    for (int i = 0; i < count; ++i) {
        const CostumePart* part = costume->parts[i];
        costume_SendHistoryString(packet, part->geometry);
        costume_SendHistoryString(packet, part->texture1);
        costume_SendHistoryString(packet, part->texture2);
        costume_SendHistoryString(packet, part->fx);
        // The choice goes on the wire as a bit, so the receiver follows it without examining the
        // effect name. Without an effect only the first two colours are sent, and the other two
        // arrive as 0.
        const bool four = fourColors(part->fx);
        pktSendBits(packet, 1, four ? 1 : 0);
        for (int c = 0; c < (four ? 4 : 2); ++c)
            costume_SendHistoryColor(packet, part->color[c]);
        pktSendIndexedString(packet, part->regionName, setNames);
        pktSendIndexedString(packet, part->bodySetName, setNames);
    }
}

int costume_Receive(Packet* packet, Costume* costume) {
    costume_ResetHistories();
    StashTable setNames = costumeMenuTables().setNames;
    Costume in{};
    // The results are ignored on purpose: a failed read leaves a null name, and the packet's error
    // flags are tested before anything is taken over.
    auto readName = [&](const char** out) { return costume_ReceiveHistoryString(packet, out); };
    if (pktGetBits(packet, 1) == 1) readName(&in.entTypeFile);
    if (pktGetBits(packet, 1) == 1) readName(&in.filePrefix);
    in.bodyType = int32_t(pktGetBitsPack(packet, kBodyTypeStartWidth));
    in.skinColor = pktGetBits(packet, 32);
    in.scalesConverted = int32_t(pktGetBits(packet, 1));
    in.sgColorSet = int32_t(pktGetBits(packet, kSgColorSetBits));
    const bool full = pktGetBits(packet, 1) == 1;
    for (auto& set : in.sgColorMasks)
        for (uint32_t& mask : set)
            mask = pktGetBits(packet, 32);
    in.scales[0] = pktGetF32(packet);
    // The first scale is a whole float in either format; the short format packs only those after
    // it.
    for (int i = 1; i < kCostumeScaleCount; ++i)
        in.scales[i] = full ? pktGetF32(packet) : pktGetUnitFloat6(packet);
    const uint32_t count = pktGetBits(packet, 1) ? pktGetBitsPack(packet, kPartCountStartWidth)
                                                 : uint32_t(bodyPartCount());
    // Stops here because a count from a message that ran out cannot be trusted to drive the part
    // loop.
    if (readFailed(packet)) return 0;
    // A body type or part count this client cannot hold refuses the costume; its parts are read
    // all the same, so that what follows it in the message is read in step.
    const bool refused = in.bodyType < 0 || in.bodyType >= kCostumeBodyTypeCount ||
                         count > uint32_t(bodyPartCount()) || count > uint32_t(eaSize(&costume->parts));

    CostumePart parts[kCostumePartSlots] = {};
    const char* none = stringCacheAdd("None");
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        CostumePart beyond{};
        // Parts past the scratch array go into a throwaway, so their bits are still consumed and
        // the histories still advance without writing outside the array.
        CostumePart& part = i < uint32_t(kCostumePartSlots) ? parts[i] : beyond;
        readName(&part.geometry);
        readName(&part.texture1);
        readName(&part.texture2);
        readName(&part.fx);
        const int colors = pktGetBits(packet, 1) == 1 ? 4 : 2;
        for (int c = 0; c < colors; ++c) costume_ReceiveHistoryColor(packet, &part.color[c]);
        if (full) {
            part.regionName = pktGetIndexedString(packet, setNames);
            part.bodySetName = pktGetIndexedString(packet, setNames);
            // The display name is not on the wire, so every part in the full format gets "None".
            part.displayName = none;
        }
    }
    if (readFailed(packet) || refused) return 0;
    in.numParts = int32_t(count);

    // The whole costume arrived: take it over. The text-form defaults are all zero or null;
    // the fields outside the text form (the reserved word, the packed face scales) stay.
    costume->entTypeFile = in.entTypeFile;
    costume->filePrefix = in.filePrefix;
    costume->bodyType = in.bodyType;
    costume->skinColor = in.skinColor;
    costume->scalesConverted = in.scalesConverted;
    costume->sgColorSet = in.sgColorSet;
    std::memcpy(costume->sgColorMasks, in.sgColorMasks, sizeof in.sgColorMasks);
    std::memcpy(costume->scales, in.scales, sizeof in.scales);
    costume->numParts = in.numParts;
    // The refusal test has already held the count to the size of the costume's own list, so each
    // index here has an existing part to fill. Parts beyond the count keep their old contents.
    for (int i = 0; i < in.numParts; ++i) {
        CostumePart* part = costume->parts[i];
        part->geometry = parts[i].geometry;
        part->texture1 = parts[i].texture1;
        part->texture2 = parts[i].texture2;
        part->fx = parts[i].fx;
        std::memcpy(part->color, parts[i].color, sizeof part->color);
        // The short format carries no region or set names, so the part keeps the ones it had.
        if (full) {
            part->regionName = parts[i].regionName;
            part->bodySetName = parts[i].bodySetName;
            part->displayName = parts[i].displayName;
        }
    }
    return 1;
}

void npcCostume_Send(Packet* packet, const CustomNPCCostume* overrides) {
    const int count = std::min(eaSize(&overrides->parts), kNpcEntryMax);
    pktSendBits(packet, 32, overrides->skinColor);
    pktSendBits(packet, kNpcEntryBits, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        pktSendBits(packet, 32, overrides->parts[i]->color1);
        pktSendBits(packet, 32, overrides->parts[i]->color2);
    }
    // Region names follow in a second pass after all the colours, so the receiver has created
    // every entry by the time it reads them.
    for (int i = 0; i < count; ++i)
        pktSendString(packet, overrides->parts[i]->region);
}

int npcCostume_Receive(Packet* packet, CustomNPCCostume* overrides) {
    // Clearing comes first because the region loop below walks the whole list: entries left from
    // before would each consume a string meant for a new one.
    StructClearFields(ParseCustomNPCCostume, overrides);
    StructApplyDefaults(ParseCustomNPCCostume, overrides);
    overrides->skinColor = pktGetBits(packet, 32);
    const int count = int(pktGetBits(packet, kNpcEntryBits));
    for (int i = 0; i < count && !readFailed(packet); ++i) {
        // Zeroed memory leaves the region null until the second pass, and the entry then belongs
        // to the overrides' list.
        auto* entry =
            static_cast<CustomNPCCostumePart*>(std::calloc(1, sizeof(CustomNPCCostumePart)));
        entry->color1 = pktGetBits(packet, 32);
        entry->color2 = pktGetBits(packet, 32);
        eaPush(&overrides->parts, entry);
    }
    for (int i = 0; i < eaSize(&overrides->parts); ++i) {
        const char* region = pktGetString(packet);
        // The cached copy is stored because the packet's string is not the entry's to keep; a
        // failed read leaves the region null.
        overrides->parts[i]->region =
            readFailed(packet) || !region ? nullptr : stringCacheAdd(region);
    }
    return 1;
}
