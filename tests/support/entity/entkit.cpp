// The entity update writer and the stand-ins of the entity test kit.
#include "support/entity/entkit.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/charstats.h"
#include "character/classes.h"
#include "core/earray.h"
#include "character/powerdefs.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/structnet.h"
#include "textparser/textparser.h"

namespace enttest {

namespace {

bool failed(const Packet* p) { return p->stream.errorFlags != 0; }

// ---- The statistics

void toCharacter(const Stats& s, Character* c) {
    // Cleared whole because sendStats reuses its two characters: a field that Stats does not carry
    // is then zero in both, instead of a leftover from the call before.
    std::memset(c, 0, sizeof *c);
    c->level = s.level;
    c->combatLevel = s.combatLevel;
    c->experience = s.experience;
    c->attrCur.fHitPoints = s.hitPoints;
    c->influence = s.influence;
}

// Writes the step from one set of statistics to another, through two Character records filled from
// the plain Stats. They are static and refilled by each call, so nothing may keep a pointer to
// them.
void sendStats(Packet* p, const ParseTableRow* table, const Stats& before, const Stats& after) {
    static Character oldC, newC;
    toCharacter(before, &oldC);
    toCharacter(after, &newC);
    ParserSendStruct(p, table, &oldC, &newC, false, false, true);
}

void optString(Packet* p, const std::string& text) { pktSendOptionalString(p, text.c_str()); }

// ---- Stand-in state

std::vector<Call> g_calls;
// Set by the first hook that reads another hook's tag and cleared only when a Doubles is built, so
// a test can ask once at the end.
bool g_desync = false;
Entity* g_controlled = nullptr;
// Powers known by address alone: a hook value of 1 to 7 picks the element of that index, and
// element 0 is not handed out, since 0 stands for no power.
BasePower g_powers[8];
// Storage for the class records. The class lists hold pointers into it, so it has to outlive them.
CharacterClass g_classes[2][4];
const char* const kClassNames[2][4] = {{"Class_Scrapper", "Class_Veravi", "Class_Torumo", "Class_Pelandi"},
                                       {"Class_Grusk", "Class_Morvane", "Class_Ilthe", "Class_Sarnok"}};
std::vector<std::string> g_buffEvents;
std::vector<Doubles::Buff> g_buffs;
std::vector<std::string> g_notes;

struct FakeCostume {
    int parts;
};

// The reading half of writeHook: a tag naming the hook, then its value. Widths and order must
// match the writer. If the code under test skips a block, the next hook finds a foreign tag; for
// example, a costume hook that meets kHookNetFx sets g_desync.
uint32_t readHook(Packet* p, Hook hook) {
    const uint32_t tag = pktGetBits(p, kHookTagBits);
    const uint32_t value = pktGetBitsPack(p, 8);
    // A tag read from a packet already in error says nothing about the order of the hooks, so it
    // does not count as a desync.
    if (!failed(p) && tag != uint32_t(hook)) g_desync = true;
    return value;
}

uint32_t logHook(Packet* p, Hook hook, const Entity* e, bool older = false, bool controlled = false) {
    const uint32_t value = readHook(p, hook);
    g_calls.push_back({hook, e, value, older, controlled});
    return value;
}

}  // namespace

// ---- Field forms

void writeHook(Packet* packet, Hook hook, uint32_t value) {
    // The tag has a fixed width, so a reader that arrives at the wrong hook still takes the same
    // number of tag bits.
    pktSendBits(packet, kHookTagBits, uint32_t(hook));
    pktSendBitsPack(packet, 8, value);
}

// Raw fields given as width and value; {{1, 1}, {3, 5}} writes four bits, 1 and then 101.
void writeBits(Packet* packet, const std::vector<std::pair<int, uint32_t>>& bits) {
    for (const auto& [width, value] : bits) pktSendBits(packet, width, value);
}

// Zero costs one bit and is never written as a value: 0 gives just the bit 0, while 5 gives the
// bit 1 and then 5 packed from startWidth.
void sendOptionalPacked(Packet* packet, int startWidth, uint32_t value) {
    pktSendBits(packet, 1, value != 0);
    if (value) pktSendBitsPack(packet, startWidth, value);
}

// As sendOptionalPacked, but with a fixed width: for n = 8 a zero takes 1 bit and anything else 9.
// The value has to fit in n bits.
void sendOptionalBits(Packet* packet, int n, uint32_t value) {
    pktSendBits(packet, 1, value != 0);
    if (value) pktSendBits(packet, n, value);
}

const ParseTableRow* statsTable() { return ParseCharacterStats; }
const ParseTableRow* fullStatsTable() { return ParseCharacterFullStats; }

// ---- Writer

void writeCreate(Packet* p, const CreateDesc& c, const Layout& layout) {
    // A record that creates nothing ends after this single 0 bit. With create set, a set listEnd
    // ends it after two bits, the same pair writeFrame sends to close its entity list.
    pktSendBits(p, 1, c.create);
    if (!c.create) return;
    pktSendBits(p, 1, c.listEnd);
    if (c.listEnd) return;
    pktSendBitsPack(p, 12, c.uniqueId);
    pktSendBitsPack(p, 2, uint32_t(c.kind));
    pktSendBits(p, 1, c.kindFlag);
    // Kind 2 is handled as a player. What kindFlag announces depends on it: an access level for a
    // player, the owner, creator and pet block for any other kind.
    const bool player = c.kind == 2;
    if (player && c.kindFlag) pktSendBitsPack(p, 1, c.accessLevel);
    if (player) pktSendBitsPack(p, 22, c.dbId);
    if (!player && c.kindFlag) {
        pktSendBitsPack(p, 12, c.ownerId);
        pktSendBitsPack(p, 12, c.creatorId);
        // The bit says a power follows. Without hooks nothing is written after it, which suits the
        // basePowerReceive of installBareReaders, since that takes no bits.
        pktSendBits(p, 1, c.creatingPower != 0);
        if (c.creatingPower && layout.withHooks) writeHook(p, kHookPower, c.creatingPower);
        pktSendBits(p, 1, c.petFlag1);
        pktSendBits(p, 1, c.petFlag);
        pktSendBits(p, 1, c.petFlag2);
        optString(p, c.petName);
        pktSendBitsPack(p, 1, c.petValue);
        optString(p, c.petText);
    }
    // Kind 4 shares the class and origin fields with players, but it has no dbId and can carry the
    // pet block above.
    if (player || c.kind == 4) {
        pktSendBitsPack(p, 1, c.altLists);
        pktSendBitsPack(p, 1, c.classIndex);
        pktSendBitsPack(p, 1, c.originIndex);
        pktSendBits(p, 1, c.hasPlayerInfo);
        if (c.hasPlayerInfo) {
            pktSendBits(p, 1, c.playerType);
            pktSendBits(p, 2, c.playerSubtype);
            pktSendBits(p, 3, c.progress);
            pktSendBitsPack(p, 5, c.titleNumber);
            optString(p, c.titlePrefix);
            optString(p, c.commonTitle);
            optString(p, c.originTitle);
            pktSendBitsAuto(p, c.titleColor1);
            pktSendBitsAuto(p, c.titleColor2);
            pktSendBits(p, 32, c.badgeTitle);
            optString(p, c.specialTitle);
            optString(p, c.chatHandle);
        }
        // Two bits, so that "not given" (0) differs from "given as 0" (1, 0).
        pktSendBits(p, 1, c.hasTypeByLocation);
        if (c.hasTypeByLocation) pktSendBits(p, 1, c.typeByLocation);
    }
    pktSendBits(p, 1, c.hasName);
    if (c.hasName) pktSendString(p, c.name.c_str());
    pktSendBits(p, 1, c.fadeA);
    pktSendBits(p, 1, c.fadeB);
    pktSendBits(p, 32, c.typeSeed);
    pktSendBits(p, 1, c.hasRankInfo);
    if (c.hasRankInfo) {
        // The debug names and the base object id belong to the rank block: without hasRankInfo
        // neither they nor their presence bits are written.
        pktSendBitsPack(p, 2, c.rankBonus);
        pktSendString(p, c.rankName.c_str());
        pktSendBits(p, 1, c.hasDebugNames);
        if (c.hasDebugNames) {
            pktSendString(p, c.debugName1.c_str());
            pktSendString(p, c.debugName2.c_str());
        }
        sendOptionalPacked(p, 5, c.baseObjectId);
    }
    pktSendBits(p, 1, c.hasClassDisplayName);
    if (c.hasClassDisplayName) pktSendString(p, c.classDisplayName.c_str());
    pktSendBits(p, 1, c.hasAnimList);
    if (c.hasAnimList) pktSendString(p, c.animList.c_str());
    pktSendBits(p, 1, c.hasPnpcName);
    if (c.hasPnpcName) pktSendString(p, c.pnpcName.c_str());
    pktSendBitsAuto(p, c.createAuto);
}

void writeUpdate(Packet* p, const UpdateDesc& u, const Layout& layout) {
    const bool hooks = layout.withHooks;
    writeCreate(p, u.create, layout);
    // One outer bit guards two inner ones, so an update with neither sequence data nor rare data
    // spends a single bit here.
    pktSendBits(p, 1, u.hasRareBits);
    if (u.hasRareBits) {
        pktSendBits(p, 1, u.hasSeqData);
        pktSendBits(p, 1, u.hasRareBlock);
    }
    // Both flags are tested again because hasSeqData or hasRareBlock set without hasRareBits was
    // never announced to the reader. Blocks written for it would shift everything after them.
    const bool seq = u.hasRareBits && u.hasSeqData;
    const bool rare = u.hasRareBits && u.hasRareBlock;
    if (seq) {
        // Presence and value are separate: a present state mode of 0 writes the bits 1, 0 and an
        // absent one just 0.
        pktSendBits(p, 1, u.stateModePresent);
        if (u.stateModePresent) sendOptionalPacked(p, 3, u.stateMode);
    }
    // Raw position bits take the place of the hook. With neither raw bits nor hooks the update
    // holds nothing here, not even a presence bit; the other replaceable blocks follow the same
    // pattern.
    if (!u.posBlock.empty()) writeBits(p, u.posBlock);
    else if (hooks) writeHook(p, kHookPos, u.pos);
    // The move depends on hasRareBits alone, not on seq, so it can come in an update whose
    // sequence data is absent.
    if (u.hasRareBits) {
        pktSendBits(p, 1, u.seqMovePresent);
        if (u.seqMovePresent) {
            sendOptionalPacked(p, 8, u.move);
            sendOptionalPacked(p, 4, u.moveDelay);
            sendOptionalBits(p, 11, u.moveBits);
        }
    }
    if (seq) {
        // The count comes first and has no presence bit; an empty list is a count of 0.
        pktSendBitsPack(p, 1, uint32_t(u.triggered.size()));
        for (const UpdateDesc::Triggered& t : u.triggered) {
            pktSendBitsPack(p, 10, t.move);
            pktSendBitsPack(p, 6, t.delay);
            pktSendBits(p, 1, t.hasTarget);
            if (t.hasTarget) pktSendBitsPack(p, 16, t.target);
        }
        pktSendBits(p, 1, u.aiAnimPresent);
        if (u.aiAnimPresent) optString(p, u.aiAnim);
    }
    // These two bits are sent in each update, and hasCharData is used again further down for the
    // statistics, the targets and the status. The effects block needs both, so hasNetFx alone sets
    // its bit and adds nothing more.
    pktSendBits(p, 1, u.hasCharData);
    pktSendBits(p, 1, u.hasNetFx);
    if (u.hasCharData && u.hasNetFx) {
        if (u.netFxBlock) u.netFxBlock(p);
        else if (hooks) writeHook(p, kHookNetFx, u.netFx);
    }
    if (seq) {
        if (u.costumeBlock) u.costumeBlock(p);
        else if (hooks) writeHook(p, kHookCostume, u.costume);
        // Part of the sequence data, not of the costume block: it follows whichever costume form
        // was written, or none.
        sendOptionalBits(p, 8, u.xlucency);
    }
    if (rare) {
        if (u.powerCustBlock) u.powerCustBlock(p);
        else if (hooks) writeHook(p, kHookPowerCust, u.powerCust);
        pktSendBits(p, 1, u.titlesPresent);
        if (u.titlesPresent) {
            pktSendString(p, u.titleName.c_str());
            pktSendBitsPack(p, 5, u.titleNumber);
            optString(p, u.titlePrefix);
            optString(p, u.commonTitle);
            optString(p, u.originTitle);
            pktSendBitsAuto(p, u.titleColor1);
            pktSendBitsAuto(p, u.titleColor2);
            pktSendBits(p, 32, u.badgeTitle);
            optString(p, u.specialTitle);
            pktSendBits(p, 1, u.titleFlag);
            pktSendBits(p, 2, u.titleBits1);
            pktSendBits(p, 2, u.titleBits2);
            pktSendBits(p, 1, u.titleFlag2);
            // The number of values is not sent, so the size of titleValues is part of the format.
            for (uint32_t v : u.titleValues) pktSendBits(p, 32, v);
            pktSendBitsAuto(p, u.titleValue4);
        }
    }
    if (u.ragdollBlock) u.ragdollBlock(p);
    else if (hooks) writeHook(p, kHookRagdoll, u.ragdoll);
    if (u.hasCharData) {
        // Present and changed are two steps: a block can be present with the bits 1, 0 and no
        // table after them. The table carries the difference from statsOld to statsNew.
        pktSendBits(p, 1, u.statsPresent);
        if (u.statsPresent) {
            pktSendBits(p, 1, u.statsChanged);
            if (u.statsChanged) sendStats(p, statsTable(), u.statsOld, u.statsNew);
        }
    }
    // These three are outside any condition, and they split the character data in two: the
    // statistics come before them, the targets and the status after.
    pktSendBitsAuto(p, u.allyMask);
    pktSendBitsAuto(p, u.allyMode);
    pktSendBitsAuto(p, u.allyExtra);
    if (u.hasCharData) {
        pktSendBitsAuto(p, u.charValue);
        pktSendBits(p, 1, u.targetsPresent);
        if (u.targetsPresent) {
            // Each id has its own bit, and 0 means none: target 7 with no assist and no third
            // gives 1, a packed 7, 0, 0.
            for (uint32_t id : {u.target, u.assist, u.third}) {
                pktSendBits(p, 1, id != 0);
                if (id) pktSendBitsPack(p, 12, id);
            }
            // listChanged is only told to the reader. The count and the ids follow whether it is
            // set or not.
            pktSendBits(p, 1, u.listChanged);
            pktSendBitsPack(p, 2, uint32_t(u.targetList.size()));
            for (uint32_t id : u.targetList) pktSendBitsPack(p, 12, id);
        }
        pktSendBits(p, 1, u.statusPresent);
        if (u.statusPresent) {
            pktSendBits(p, 10, u.statusValue);
            pktSendBitsAuto(p, u.statusFirst);
            pktSendBitsAuto(p, u.statusSecond);
            pktSendBitsAuto(p, uint32_t(u.statusNames.size()));
            for (const std::string& name : u.statusNames) pktSendString(p, name.c_str());
        }
        // No bit announces this block. The reader has to know by itself that the entity is the
        // controlled one, so u.controlled must agree with the state the test has set up.
        if (u.controlled && hooks) writeHook(p, kHookInvSizes, u.invSizes);
    }
    if (rare && u.rareBlock) u.rareBlock(p);
    else if (rare && hooks) writeHook(p, kHookRare, u.rare);
    // hasBuffs, then the buffs component's own present bit.
    pktSendBits(p, 1, u.hasBuffs || u.buffsPresent);
    // Three forms result: 0 for no buffs, 1 0 for hasBuffs alone, and 1 1 followed by the list
    // when buffsPresent is set.
    if (u.hasBuffs || u.buffsPresent) pktSendBits(p, 1, u.buffsPresent);
    if (u.buffsPresent) {
        // Clearing ends the component: the partial bit, the count and the entries are then left
        // out, whatever u.buffs holds.
        pktSendBits(p, 1, u.buffsClearAll);
        if (!u.buffsClearAll) {
            pktSendBits(p, 1, u.buffsPartial);
            pktSendBitsPack(p, 4, uint32_t(u.buffs.size()));
            for (const BuffEntry& b : u.buffs) {
                // Only a partial list can remove, so in a whole list the entry's remove flag is
                // not sent. In a partial one a removed entry still writes all its other fields.
                if (u.buffsPartial) pktSendBits(p, 1, b.remove);
                if (hooks) writeHook(p, kHookPower, b.power);
                pktSendBits(p, 1, b.hasFlag);
                if (b.hasFlag) pktSendBits(p, 1, b.flag);
                pktSendBitsPack(p, 20, b.effectId);
                pktSendBits(p, 1, b.hasAttribs);
                if (b.hasAttribs) {
                    pktSendBitsPack(p, 5, uint32_t(b.pairs.size()));
                    // The value goes before the attribute, in the order of the pair's members.
                    for (const auto& [value, attrib] : b.pairs) {
                        pktSendBitsPack(p, 10, value);
                        pktSendBitsPack(p, 10, attrib);
                    }
                }
            }
        }
    }
}

// Writes a whole frame in the order the reader takes it, so no step may move. The full flag itself
// is not sent: the reader must be told separately which form it gets. A full frame has the
// player-full and badge-monitor hooks, any other has the player's statistics as a difference.
void writeFrame(Packet* p, const FrameDesc& f, bool full, const Layout& layout) {
    const bool hooks = layout.withHooks;
    pktSendBits(p, 1, f.oddSendUpdate);
    for (const ServerValue& v : f.serverValues) {
        pktSendBitsPack(p, 1, v.index);
        pktSendBitsPack(p, 1, v.value);
    }
    // Index 0 closes the list of server values, so an entry in f.serverValues needs an index other
    // than 0.
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 32, f.absTime);
    pktSendBits(p, 32, f.dbTime);
    // Set, this bit replaces the whole block below, including the one that announces the debug
    // blocks.
    pktSendBits(p, 1, f.defaultInterp);
    if (!f.defaultInterp) {
        pktSendBits(p, 1, f.entDebugFollows);
        pktSendBits(p, 1, f.hasInterp);
        if (f.hasInterp) {
            pktSendBits(p, 2, f.interpLevel);
            pktSendBits(p, 2, f.interpBits);
        }
    }
    // Ids are sent as the gap from the one before, starting at -1: ids 0, 3 and 4 give 0, 2 and 0.
    // They must rise strictly, since a repeated or smaller id would make the difference negative
    // and wrap in the cast.
    int64_t previous = -1;
    for (const FrameDesc::Entry& e : f.entities) {
        pktSendBitsPack(p, 1, uint32_t(e.serverId - previous - 1));
        writeUpdate(p, e.update, layout);
        previous = e.serverId;
    }
    // The list is closed by an entry of its own: a gap of 0, then the create and listEnd bits of
    // writeCreate, both 1.
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 1, 1);
    pktSendBits(p, 1, 1);
    // The same condition under which the bit entDebugFollows was sent as set; with defaultInterp
    // the reader was never told of debug blocks.
    if (!f.defaultInterp && f.entDebugFollows) {
        for (const FrameDesc::Debug& d : f.debugBlocks) {
            pktSendBitsPack(p, 10, d.serverId);
            if (hooks) writeHook(p, kHookDebugEntity, d.value);
        }
        // Server id 0 ends the debug blocks, so no block may use it; the buttons follow the end
        // mark.
        pktSendBitsPack(p, 10, 0);
        if (hooks) writeHook(p, kHookDebugButtons, f.debugButtons);
    }
    if (hooks) {
        writeHook(p, kHookFuturePush, f.futurePush);
        writeHook(p, kHookPhysics, f.physics);
        writeHook(p, kHookControl, f.control);
    }
    // Unlike the updates, deletes have a count in front and carry whole ids, so they may come in
    // any order.
    pktSendBitsPack(p, 1, uint32_t(f.deletes.size()));
    for (const FrameDesc::Delete& d : f.deletes) {
        pktSendBitsPack(p, 12, d.serverId);
        pktSendBitsPack(p, 12, d.value);
    }
    // The statistics are the characters' own table, read whatever is installed.
    if (!full) sendStats(p, fullStatsTable(), f.ownOld, f.ownNew);
    if (hooks) {
        if (full) writeHook(p, kHookPlayerFull, f.playerFull);
        writeHook(p, kHookPowerInfo, f.powerInfo);
        writeHook(p, kHookPowerMode, f.powerMode);
        writeHook(p, kHookBadge, f.badge);
        if (full) writeHook(p, kHookBadgeMonitor, f.badgeMonitor);
    }
    // The characters' own inventories block: no item records, no auction inventory.
    pktSendBitsPack(p, 1, 0);
    pktSendBitsAuto(p, 0);
    if (hooks) writeHook(p, kHookInvention, f.invention);
    pktSendString(p, f.workshop.c_str());
    // Inverted: 1 means there is no team list. The league below is sent the same way, while the
    // attribute description, the sky fade and the move values use 1 for present.
    pktSendBits(p, 1, !f.hasTeamList);
    if (f.hasTeamList && hooks) writeHook(p, kHookTeam, f.teamList);
    if (hooks) writeHook(p, kHookSuper, f.superStats);
    pktSendBits(p, 1, !f.hasLeague);
    if (f.hasLeague && hooks) writeHook(p, kHookLeague, f.league);
    pktSendBits(p, 1, f.hasAttribDescription);
    if (f.hasAttribDescription && hooks) writeHook(p, kHookAttribDesc, f.attribDescription);
    if (hooks) writeHook(p, kHookGroupDyn, f.groupDyn);
    pktSendBits(p, 1, f.hasSkyFade);
    if (f.hasSkyFade) {
        pktSendF32(p, f.skyWeight);
        pktSendBitsPack(p, 2, f.sky1);
        pktSendBitsPack(p, 2, f.sky2);
    }
    pktSendBits(p, 1, f.hasMoveValues);
    if (f.hasMoveValues)
        for (float v : f.moveValues) pktSendF32(p, v);
}

// Turns what a writer function sends into a packet that can be read. The outgoing packet is freed
// here and the copy passes to the caller. context goes to write untouched and needs to live only
// for this call.
Packet* received(uint32_t id, void (*write)(Packet*, const void*), const void* context) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    write(p, context);
    Packet* r = vtrtest::receivedCopy(p);
    pktFree(p);
    r->id = id;
    return r;
}

// ---- Stand-ins

float Doubles::skyFade[3];
float Doubles::moveValues[3];
// How often netUpdateHook ran since the latest Doubles was built.
int Doubles::netUpdates;

std::vector<Call>& Doubles::calls() { return g_calls; }

int Doubles::count(int hook) {
    int n = 0;
    for (const Call& c : g_calls) n += c.hook == hook;
    return n;
}

std::vector<Call> Doubles::of(int hook) {
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.hook == hook) out.push_back(c);
    return out;
}

bool Doubles::desynced() { return g_desync; }

// Maps a hook value to a power: 1 to 7 give an address in g_powers, 0 and anything from 8 up give
// null. A test compares the result with what the code under test stored.
const BasePower* Doubles::power(uint32_t value) {
    return value > 0 && value < 8 ? &g_powers[value] : nullptr;
}

void Doubles::setControlled(Entity* e) { g_controlled = e; }

std::vector<std::string>& Doubles::buffEvents() { return g_buffEvents; }
std::vector<Doubles::Buff>& Doubles::buffsAdded() { return g_buffs; }
std::vector<std::string>& Doubles::notes() { return g_notes; }

Doubles::Doubles() {
    g_calls.clear();
    g_desync = false;
    g_controlled = nullptr;
    g_buffEvents.clear();
    g_buffs.clear();
    g_notes.clear();
    // -1 shows that skyFade was not called, where a call with zeros would leave 0.
    for (float& v : skyFade) v = -1;
    for (float& v : moveValues) v = 0;
    netUpdates = 0;

    EntPartHooks parts;
    parts.receivePosUpdate = [](Packet* p, Entity* e, bool) { logHook(p, kHookPos, e); };
    parts.receiveNetFx = [](Packet* p, Entity* e) { logHook(p, kHookNetFx, e); };
    // The hook's value decides the answer as well: a test that writes a costume value other than 0
    // makes the reader return true.
    parts.receiveCostume = [](Packet* p, Entity* e, bool older) { return logHook(p, kHookCostume, e, older) != 0; };
    parts.receivePowerCust = [](Packet* p, Entity* e, bool older) { logHook(p, kHookPowerCust, e, older); };
    parts.receiveRagdoll = [](Packet* p, Entity* e) { logHook(p, kHookRagdoll, e); };
    parts.receiveRareBlock = [](Packet* p, Entity* e, bool older, bool controlled) {
        logHook(p, kHookRare, e, older, controlled);
    };
    parts.receivePlayerFull = [](Packet* p, Entity* e) { logHook(p, kHookPlayerFull, e); };
    parts.receivePowerInfoUpdate = [](Entity* e, Packet* p) { logHook(p, kHookPowerInfo, e); };
    parts.receivePowerModeUpdate = [](Entity* e, Packet* p) { logHook(p, kHookPowerMode, e); };
    parts.receiveInventionUpdate = [](Packet* p, Entity* e) { logHook(p, kHookInvention, e); };
    parts.receiveAttribDescription = [](Entity* e, Packet* p) { logHook(p, kHookAttribDesc, e); };
    // The inventory reader gets a character, not an entity. The entity is looked up so that the
    // record compares like the others; a null character is logged with a null entity.
    parts.receiveInventorySizes = [](Packet* p, Character* c) { logHook(p, kHookInvSizes, c ? c->entity : nullptr); };
    parts.receiveTeamList = [](Packet* p, Entity* e) { logHook(p, kHookTeam, e); };
    parts.receiveSuperStats = [](Packet* p, Entity* e) { logHook(p, kHookSuper, e); };
    parts.receiveLeague = [](Packet* p, Entity* e) { logHook(p, kHookLeague, e); };
    parts.basePowerReceive = [](Packet* p, Entity* e) { return Doubles::power(logHook(p, kHookPower, e)); };
    // The current rules are copied and two of them replaced, so the rest stay as they were
    // installed.
    CharRuleLinks rules = charRuleLinks();
    rules.levelFinalize = [](Character*, bool grant) { g_notes.push_back(grant ? "finalize grant" : "finalize"); };
    rules.grantAutoIssuePowers = [](Character*) { g_notes.push_back("grant"); };
    charSetRuleLinks(rules);
    // As the characters install it: a read full stats block is finalised with its grants.
    EntCharacterServices characters = entSvcCharacter();
    // The rule is looked up when the statistics arrive, not when this is installed, so a
    // levelFinalize put in later by a test is the one that runs.
    characters.statsReceived = [](Entity* e) {
        if (e && e->pchar && charRuleLinks().levelFinalize) charRuleLinks().levelFinalize(e->pchar, true);
    };
    entSvcSetCharacter(characters);
    // Four classes in each list, the first of the heroes' the scratch entity's.
    for (int list = 0; list < 2; ++list) {
        CharacterClasses& classes = list ? g_VillainClasses : g_CharacterClasses;
        // Emptied first: without this a second Doubles would add its four classes behind four
        // already there, and the indices would no longer stop at 3.
        eaDestroy(&classes.ppClasses);
        for (int i = 0; i < 4; ++i) {
            g_classes[list][i] = CharacterClass{};
            g_classes[list][i].pchName = kClassNames[list][i];
            eaPush(&classes.ppClasses, &g_classes[list][i]);
        }
    }
    entSetPartHooks(parts);

    EntMovementServices move;
    // A controlled entity wins over the own player, as in a test that calls setControlled.
    move.playerPtr = [] { return g_controlled ? g_controlled : entOwnPlayer(); };
    move.receiveFuturePushList = [](Packet* p) { logHook(p, kHookFuturePush, nullptr); };
    move.receiveServerPhysicsPositions = [](Packet* p) { logHook(p, kHookPhysics, nullptr); };
    move.receiveServerControlState = [](Packet* p) { logHook(p, kHookControl, nullptr); };
    move.receiveBadgeUpdate = [](Packet* p, Entity* e) { logHook(p, kHookBadge, e); };
    move.receiveBadgeMonitorUpdate = [](Packet* p, Entity* e) { logHook(p, kHookBadgeMonitor, e); };
    move.setMoveValues = [](const float v[3]) {
        for (int i = 0; i < 3; ++i) Doubles::moveValues[i] = v[i];
    };
    // Counted without a tag or value, since this hook gets no packet and so has nothing to check.
    move.netUpdateHook = [] { ++Doubles::netUpdates; };
    move.clearControlled = [] { g_controlled = nullptr; };
    move.setControlledEnt = [](Entity* e) { g_controlled = e; };
    entSvcSetMovement(move);

    EntDevServices dev;
    dev.debugReceiveEntity = [](Entity* e, Packet* p) { logHook(p, kHookDebugEntity, e); };
    dev.debugReceiveButtons = [](Packet* p) { logHook(p, kHookDebugButtons, nullptr); };
    entSvcSetDev(dev);

    EntWorldServices world;
    world.groupDynReceive = [](Packet* p) { logHook(p, kHookGroupDyn, nullptr); };
    entSvcSetWorld(world);

    EntGraphicsServices graphics;
    graphics.skyFade = [](float w, int a, int b) {
        // The two sky numbers are kept as floats so that one array holds the whole call in
        // argument order.
        Doubles::skyFade[0] = w;
        Doubles::skyFade[1] = float(a);
        Doubles::skyFade[2] = float(b);
    };
    entSvcSetGraphics(graphics);

    EntHudServices hud;
    // The list calls are kept as text in the order they come, so a test can compare a sequence
    // such as begin, remove 5, add 7, end.
    hud.buffListBegin = [](Entity*) { g_buffEvents.push_back("begin"); };
    hud.buffListEnd = [](Entity*) { g_buffEvents.push_back("end"); };
    hud.buffListRemove = [](Entity*, int id) { g_buffEvents.push_back("remove " + std::to_string(id)); };
    hud.buffListAdd = [](int id, Entity* e, const BasePower* power, int flag, const int* attribs, const float* values,
                         int count) {
        g_buffEvents.push_back("add " + std::to_string(id));
        // The attributes and values are copied, count of each, because the record is read after
        // the call and the pointers may not last that long.
        g_buffs.push_back({id, e, power, flag, std::vector<int>(attribs, attribs + count),
                           std::vector<float>(values, values + count)});
    };
    hud.targetCycleClear = [] { g_notes.push_back("target cycle"); };
    entSvcSetHud(hud);

    EntCostumeServices costume;
    // A fixed count of 4, so no body part list has to be loaded.
    costume.bodyPartCount = [] { return 4; };
    costume.create = [](int parts) {
        // Made with malloc because destroy below uses free; create, clone and destroy have to be
        // changed together.
        auto* c = static_cast<FakeCostume*>(std::malloc(sizeof(FakeCostume)));
        c->parts = parts;
        return reinterpret_cast<Costume*>(c);
    };
    costume.clone = [](const Costume* from) {
        auto* c = static_cast<FakeCostume*>(std::malloc(sizeof(FakeCostume)));
        // Cloning no costume gives a costume of 0 parts, not null.
        c->parts = from ? reinterpret_cast<const FakeCostume*>(from)->parts : 0;
        return reinterpret_cast<Costume*>(c);
    };
    costume.destroy = [](Costume* c) { std::free(c); };
    entSvcSetCostume(costume);

    EntChatServices chat;
    chat.playerNoteHandle = [](const char* name, const char* handle) {
        g_notes.push_back(std::string("note ") + name + " " + handle);
    };
    entSvcSetChat(chat);
}

Doubles::~Doubles() {
    // The entities hold stand-in records (costumes): they go before the stand-ins do.
    entResetForTests();
    uninstallAll();
}

void installBareReaders() {
    uninstallAll();
    EntPartHooks parts;
    parts.receivePosUpdate = [](Packet*, Entity*, bool) {};
    parts.receiveNetFx = [](Packet*, Entity*) {};
    // False is what the recording reader returns for a costume value of 0.
    parts.receiveCostume = [](Packet*, Entity*, bool) { return false; };
    parts.receivePowerCust = [](Packet*, Entity*, bool) {};
    parts.receiveRagdoll = [](Packet*, Entity*) {};
    parts.receiveRareBlock = [](Packet*, Entity*, bool, bool) {};
    parts.receivePlayerFull = [](Packet*, Entity*) {};
    parts.receivePowerInfoUpdate = [](Entity*, Packet*) {};
    parts.receivePowerModeUpdate = [](Entity*, Packet*) {};
    parts.receiveInventionUpdate = [](Packet*, Entity*) {};
    parts.receiveAttribDescription = [](Entity*, Packet*) {};
    parts.receiveInventorySizes = [](Packet*, Character*) {};
    parts.receiveTeamList = [](Packet*, Entity*) {};
    parts.receiveSuperStats = [](Packet*, Entity*) {};
    parts.receiveLeague = [](Packet*, Entity*) {};
    parts.basePowerReceive = [](Packet*, Entity*) -> const BasePower* { return nullptr; };
    entSetPartHooks(parts);
    EntMovementServices move;
    move.receiveFuturePushList = [](Packet*) {};
    move.receiveServerPhysicsPositions = [](Packet*) {};
    move.receiveServerControlState = [](Packet*) {};
    move.receiveBadgeUpdate = [](Packet*, Entity*) {};
    move.receiveBadgeMonitorUpdate = [](Packet*, Entity*) {};
    entSvcSetMovement(move);
    EntWorldServices world;
    world.groupDynReceive = [](Packet*) {};
    entSvcSetWorld(world);
    EntDevServices dev;
    dev.debugReceiveEntity = [](Entity*, Packet*) {};
    dev.debugReceiveButtons = [](Packet*) {};
    entSvcSetDev(dev);
}

void uninstallAll() {
    eaDestroy(&g_CharacterClasses.ppClasses);
    eaDestroy(&g_VillainClasses.ppClasses);
    entSetPartHooks(EntPartHooks{});
    entSvcResetAll();
}

}  // namespace enttest
