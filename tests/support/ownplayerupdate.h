// The map server's side of an entity update with the own player, an NPC and an entity of a
// type name, written field by field as the map server writes them, and the game data (sequencers,
// entity types, body parts, NPCs) those entities need: for the in-process entity update and for a
// stand-in map server talking to the client binary.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "character/character.h"
#include "character/charstats.h"
#include "character/charnet.h"
#include "character/invnet.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumenet.h"
#include "costume/npcdef.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entpos.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/mapcmds.h"
#include "support/testutil.h"
#include "support/textparser/databin.h"
#include "support/world/animwriter.h"
#include "textparser/structnet.h"

namespace ownplayer {

inline constexpr int kPlayerId = 5;
inline constexpr int kPlayerDbId = 4711;  // the own player's database id
inline constexpr int kNpcId = 6;
inline constexpr int kTypedId = 9;
inline constexpr char kArrived[] = "Veraviri has arrived";

// ---- The map server's field forms

inline void bits(Packet* p, int n, uint32_t v) { pktSendBits(p, n, v); }
inline void pack(Packet* p, int n, uint32_t v) { pktSendBitsPack(p, n, v); }
inline void autoInt(Packet* p, uint32_t v) { pktSendBitsAuto(p, v); }
inline void str(Packet* p, const char* s) { pktSendString(p, s); }
inline void optPack(Packet* p, int n, uint32_t v) {
    bits(p, 1, v != 0);
    if (v) pack(p, n, v);
}
inline void optBits(Packet* p, int n, uint32_t v) {
    bits(p, 1, v != 0);
    if (v) bits(p, n, v);
}
inline void optStr(Packet* p, const char* s) {
    bits(p, 1, s && *s);
    if (s && *s) str(p, s);
}

// ---- Game data: the sequencer types, body parts, costume menus and NPCs of the test

inline void putAnim(vtrtest::TempDir& dir, const std::string& name, bool skeleton) {
    vtrtest::AnimFileDesc desc;
    desc.name = name;
    desc.baseName = skeleton ? name : std::string("VEKKORI/SKEL");
    desc.length = 1;
    for (int bone : {kBoneHips, kBoneChest}) {
        vtrtest::AnimTrackDesc t;
        t.boneId = int8_t(bone);
        t.flags = kAnimRotFull | kAnimPosFull;
        for (int f = 0; f < 2; ++f) {
            t.rotations.push_back({0, 0, 0, 1});
            t.positions.push_back({0, float(bone), 0});
        }
        desc.tracks.push_back(t);
    }
    if (skeleton) {
        desc.hasHierarchy = true;
        desc.hierarchy.root = 0;
        desc.hierarchy.entries = {{1, -1, kBoneHips}, {-1, -1, kBoneChest}};
    }
    dir.write(std::string("data/") + kAnimFolder + name + ".anim", animWriteFile(desc));
}

inline void preprocessAll(SequencerList* list) {
    for (int i = 0; list->sequencers && i < eaSize(&list->sequencers); ++i) seqPreprocessSequencer(list->sequencers[i]);
}

template <class Root>
inline void makeBin(vtrtest::TempDir& dir, const ParseTableRow* table, const char* folder, const char* ending,
             const char* bin, void (*each)(Root*) = nullptr) {
    ASSERT_TRUE(vtrtest::writeDataBin<Root>(table, folder, ending, dir.file(std::string("data/bin/") + bin), each));
}

// Every body type the costumes here name ("male" for body type 0) and the entity type of the
// type-named entity share one sequencer.
inline void writeGameData(vtrtest::TempDir& dir) {
    putAnim(dir, "VEKKORI/SKEL", true);
    putAnim(dir, "VEKKORI/STAND", false);
    dir.write("data/sequencers/vekkori.txt",
              "Sequencer\nTypeDef Vekkori\nBaseSkeleton vekkori/skel\nTypeDefEnd\n"
              "Move Idle\nType Vekkori\nAnim vekkori/stand 0 0\nTEnd\nMEnd\nSeqEnd\n");
    makeBin<SequencerList>(dir, ParseSequencerList, "sequencers", ".txt", "sequencers.bin", &preprocessAll);
    for (const char* type : {"vekkori", "male"})
        dir.write(std::string("data/ent_types/") + type + ".txt",
                  "Type\nSequencer vekkori.txt\nSequencerType Vekkori\nCapsuleSize 1.5 6 1.5\nEnd\n");
    makeBin<EntTypeList>(dir, ParseEntTypeList, "ent_types", ".txt", "ent_types.bin");

    dir.write("data/Defs/UI/parts.bp",
              "BodyPart\n\tName Pants\n\tBoneCount 1\n\tGeoName HIPS\n\tTexName Pants\n\tBaseName Vrx_Pants\nEnd\n\n"
              "BodyPart\n\tName Chest\n\tBoneCount 1\n\tGeoName CHEST\n\tTexName Chest\n\tBaseName Vrx_Chest\nEnd\n");
    makeBin<BodyPartList>(dir, ParseBodyPartList, "Defs/UI", ".bp", "BodyParts.bin");
    dir.write("data/Defs/npcs.nd",
              "NPC Tolvari_Guard\n{\n\tDisplayName NPC_Tolvari_Guard\n\tCostume\n\t{\n\t\tEntTypeFile Vekkori\n"
              "\t\tCostumePart Pants\n\t\t{\n\t\t\tGeometry Ribbed\n\t\t\tColor1 10 20 30\n\t\t\tColor2 40 50 60\n"
              "\t\t}\n\t}\n}\n");
    makeBin<NPCDefList>(dir, ParseNPCDefList, "Defs", ".nd", "VillainCostume.bin");
}

// ---- The entity update, in the order of the entity update's Parts

// The create block: kind, the own player's access level and database id, the class block of
// players, a name, fade bits, the type seed, no rank, no display class, no lists.
inline void create(Packet* p, int kind, bool own, const char* name, uint32_t seed, uint32_t accessLevel = 0) {
    bits(p, 1, 1);  // create
    bits(p, 1, 0);  // not the list's end
    pack(p, 12, uint32_t(seed & 0xfff));  // unique id
    pack(p, 2, uint32_t(kind));
    bits(p, 1, own ? 1 : 0);
    if (kind == kEntKindPlayer) {
        if (own) pack(p, 1, accessLevel);
        pack(p, 22, kPlayerDbId);
    }
    if (kind == kEntKindPlayer || kind == kEntKindCritter) {
        pack(p, 1, 0);  // the first lists
        pack(p, 1, 0);  // class 0
        pack(p, 1, 0);  // origin 0
        bits(p, 1, 0);  // no player information
        bits(p, 1, 0);  // no player type by location
    }
    bits(p, 1, 1);
    str(p, name);
    bits(p, 1, 1);  // fade bit a
    bits(p, 1, 1);  // fade bit b: shown at once
    bits(p, 32, seed);
    bits(p, 1, 0);  // no rank information
    bits(p, 1, 0);  // no display class
    bits(p, 1, 0);  // no animation list
    bits(p, 1, 0);  // no persistent NPC
    autoInt(p, 0);  // createAuto
}

// An absolute position, with no orientation or, given a yaw (radians), the quaternion of that turn
// about y as its three sine codes: the update made the entity, so no extras follow. A new entity
// sent no orientation keeps the client's starting quaternion, a half turn about x.
inline void position(Packet* p, float x, float z, const float* yaw = nullptr) {
    optBits(p, 3, 7);
    for (float c : {x, 0.0f, z}) bits(p, 24, uint32_t(int32_t(c * 64) + 0x800000));
    optBits(p, 3, yaw ? 7 : 0);
    if (!yaw) return;
    for (float q : {0.0f, std::sin(*yaw / 2), 0.0f}) bits(p, kEntQuatCodeBits, uint32_t(quantizeSinAngle(kEntQuatCodeBits, q)));
}

// The component flags after the create block, up to the appearance: rare bits and sequencer
// data, the rare block when asked, no state mode, the position, no move, no triggered moves, no
// AI animation list, the character data when asked, no network effects.
inline void placed(Packet* p, bool rareBlock, float x, float z, bool character, const float* yaw = nullptr) {
    bits(p, 1, 1);
    bits(p, 1, 1);
    bits(p, 1, rareBlock ? 1 : 0);
    bits(p, 1, 0);
    position(p, x, z, yaw);
    bits(p, 1, 0);
    pack(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, character ? 1 : 0);
    bits(p, 1, 0);
}

// A costume's fields up to its parts: no type file or prefix, the body type, skin colour, the
// converted scales, colour set, full format, 36 masks, 30 scales and the part count.
inline void costumeHeader(Packet* p, uint32_t bodyType, uint32_t parts) {
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 6, bodyType);
    bits(p, 32, 0x00808080);
    bits(p, 1, 1);
    bits(p, 3, 0);
    bits(p, 1, 1);
    for (int i = 0; i < 36; ++i) bits(p, 32, 0);
    for (int i = 0; i < 30; ++i) pktSendF32(p, i == 0 ? 0.0f : 0.25f);
    if (parts == uint32_t(bodyPartCount())) {
        bits(p, 1, 0);
    } else {
        bits(p, 1, 1);
        pack(p, 4, parts);
    }
}

// One part: the four names through the histories, two colours, the two set names (none).
inline void costumePart(Packet* p, const char* geometry, uint32_t color) {
    costume_SendHistoryString(p, geometry);
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, "None");
    bits(p, 1, 0);
    costume_SendHistoryColor(p, color);
    costume_SendHistoryColor(p, color);
    bits(p, 1, 0);
    bits(p, 1, 0);
}

// The player's costume: the pants by name; the chest's geometry a back-reference past the
// history, which names nothing and is read on.
inline void playerCostume(Packet* p) {
    costume_ResetHistories();
    costumeHeader(p, 0, 2);
    costumePart(p, "Ribbed", 0x11223344);
    bits(p, 1, 1);  // a reference: entries Ribbed, Plain, None, so two bits
    bits(p, 2, 3);  // entry 3 does not exist
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, "Plain");
    costume_SendHistoryString(p, "None");
    bits(p, 1, 0);
    costume_SendHistoryColor(p, 0x11223344);
    costume_SendHistoryColor(p, 0x11223344);
    bits(p, 1, 0);
    bits(p, 1, 0);
}

// The sample folder's figure (run/): its three body parts (Pants, Chest, Head) wear the suit on
// the legs and the chest and skin on the head, unscaled, on body type 0.
inline void sampleFigureCostume(Packet* p) {
    costume_ResetHistories();
    bits(p, 1, 0);  // no type file: body type 0's
    bits(p, 1, 0);
    pack(p, 6, 0);
    bits(p, 32, 0x00FFFFFF);
    bits(p, 1, 1);
    bits(p, 3, 0);
    bits(p, 1, 1);  // full format
    for (int i = 0; i < 36; ++i) bits(p, 32, 0);
    for (int i = 0; i < 30; ++i) pktSendF32(p, 0.0f);
    bits(p, 1, 1);  // the part count, whatever this process's body parts are
    pack(p, 4, 3);
    const char* parts[3][2] = {{"veraviri_body.geo/GEO_Veraviri_Legs", "!Veraviri_suit"},
                               {"veraviri_body.geo/GEO_Veraviri_Chest", "!Veraviri_suit"},
                               {"veraviri_body.geo/GEO_Veraviri_Head", "!Veraviri_skin"}};
    for (const auto& [geometry, texture] : parts) {
        costume_SendHistoryString(p, geometry);
        costume_SendHistoryString(p, texture);
        costume_SendHistoryString(p, "none");
        costume_SendHistoryString(p, "None");
        bits(p, 1, 0);
        costume_SendHistoryColor(p, 0x00FFFFFF);
        costume_SendHistoryColor(p, 0x00FFFFFF);
        bits(p, 1, 0);
        bits(p, 1, 0);
    }
}

// What writes the own player's costume: playerCostume unless a caller names another.
using CostumeWriter = void (*)(Packet*);

// What writes the own player's costume slot block (then the current slot 0 of one slot); none
// sends no block. Tests that set it put it back.
using SlotBlockWriter = void (*)(Packet*);
inline SlotBlockWriter& slotBlock() {
    static SlotBlockWriter writer = nullptr;
    return writer;
}

// A supergroup costume this client refuses (body type 9): it is read whole all the same.
inline void refusedCostume(Packet* p) {
    costume_ResetHistories();
    costumeHeader(p, 9, 2);
    costumePart(p, "Ribbed", 0x55667788);
    costumePart(p, "Plated", 0x55667788);
}

// The rare block's readers in their order, for the controlled player of the hero side.
inline void rareBlock(Packet* p) {
    bits(p, 1, 0);  // no task force
    pack(p, 1, 0);  // task-force value
    bits(p, 1, 0);  // no task-force values
    bits(p, 1, 0);  // not sent on odd sends
    pack(p, 2, 1);  // allegiance
    pack(p, 4, 0);  // gang
    pack(p, 1, 0);  // combat modifiers not ignored
    bits(p, 1, 0);  // player type: hero
    bits(p, 2, 0);  // subtype
    bits(p, 3, 0);  // progress
    bits(p, 1, 0);  // type by location
    bits(p, 1, 0);  // PvP switch
    bits(p, 1, 0);  // PvP active
    pack(p, 5, 0);  // PvP value
    bits(p, 1, 0);
    bits(p, 1, 0);  // collision
    bits(p, 1, 1);  // selectable
    bits(p, 1, 0);  // drawn
    bits(p, 1, 1);  // shown on the map
    bits(p, 2, 0);  // not a contact
    bits(p, 1, 0);  // always-con
    bits(p, 1, 0);  // see through walls
    optStr(p, "");  // no new name
    bits(p, 1, 0);  // no pet information
    bits(p, 1, 0);  // not away
    bits(p, 1, 0);  // no other supergroup
    bits(p, 1, 0);  // no leveling pact
    bits(p, 1, 0);  // no logout
}

// The own player: the costume component of player costumes with the refused supergroup
// costume, no power customisation data but a list, titles, statistics, the rare block, its
// inventory sizes, and the buffs flag with an empty buffs component.
inline void playerUpdate(Packet* p, uint32_t accessLevel = 0, CostumeWriter costume = &playerCostume) {
    create(p, kEntKindPlayer, true, "Veraviri", 0x1234, accessLevel);
    placed(p, true, 10, 20, true);
    optPack(p, 2, 1);  // costume kind 1: the player's costumes
    bits(p, 1, slotBlock() ? 1 : 0);  // the slot block
    if (slotBlock()) slotBlock()(p);
    bits(p, 1, 0);     // no emote
    if (slotBlock()) {
        bits(p, 8, 0);  // the current slot
        bits(p, 8, 1);  // of one
    }
    bits(p, 1, 0);     // one costume
    costume(p);
    bits(p, 1, 1);  // a supergroup costume
    refusedCostume(p);
    bits(p, 1, 0);  // supergroup mode
    bits(p, 1, 0);
    bits(p, 1, 0);  // no costume effect
    bits(p, 1, 0);  // no NPC look
    optBits(p, 8, 0);  // opaque
    optPack(p, 2, 1);  // power customisation kind 1
    bits(p, 1, 0);     // no slot data: the list still follows
    bits(p, 1, 0);     // one list
    bits(p, 1, 0);     // absent
    bits(p, 1, 0);     // no titles
    optBits(p, 5, 0);  // no ragdoll
    bits(p, 1, 1);     // statistics present
    bits(p, 1, 1);     // changed
    static Character before{}, after{};
    after.level = 7;
    after.attrCur.fHitPoints = 412.5f;
    after.attrMax.fHitPoints = 500;
    ParserSendStruct(p, ParseCharacterStats, &before, &after, false, false, true);
    for (uint32_t v : {1u, 0u, 0u}) autoInt(p, v);  // vision phases
    autoInt(p, 2);     // the character value after the level
    bits(p, 1, 0);     // no targets
    bits(p, 1, 0);     // no status effects
    pack(p, 1, 1);     // inventory sizes: the player has player data
    pack(p, 3, 5);
    for (int type = 0; type < 5; ++type) {
        pack(p, 8, type == 0 ? 30u : 0xffffffffu);
        pack(p, 8, 0);
    }
    pack(p, 8, 4);     // auction slots
    pack(p, 8, 40);    // enhancement inventory
    rareBlock(p);
    bits(p, 1, 1);     // hasBuffs,
    bits(p, 1, 0);     // but no buffs component
}

// An NPC of the second definition with custom colours for its pants, and buffs cleared.
inline void npcUpdate(Packet* p) {
    create(p, kEntKindCharacter, false, "Tolvari", 0x2222);
    placed(p, false, -5, 3, false);
    optPack(p, 2, 3);  // the NPC costume
    pack(p, 12, 1);    // the definition (the loader puts a copy of the first in front)
    pack(p, 1, 0);     // its first costume
    optStr(p, "Tolvari the Guard");
    pack(p, 1, 1);     // custom parts: the skin, then every entry's colours, then the regions
    bits(p, 32, 0x00aabbcc);
    bits(p, 6, 1);
    bits(p, 32, 0x00010203);
    bits(p, 32, 0x00040506);
    str(p, "Pants");
    optBits(p, 8, 0);
    optBits(p, 5, 0);  // no ragdoll
    for (uint32_t v : {1u, 0u, 0u}) autoInt(p, v);
    bits(p, 1, 1);  // hasBuffs
    bits(p, 1, 1);  // the buffs component
    bits(p, 1, 1);  // cleared
}

// An entity whose sequencer comes from a type name, with a display name.
inline void typedUpdate(Packet* p) {
    create(p, kEntKindByTypeName, false, "Kesuno", 0x3333);
    placed(p, false, 0, -8, false);
    optPack(p, 2, 4);  // by entity type
    str(p, "Vekkori");
    optStr(p, "Kesuno Wreck");
    optBits(p, 8, 0);
    optBits(p, 5, 0);
    for (uint32_t v : {1u, 0u, 0u}) autoInt(p, v);
    bits(p, 1, 0);  // no buffs
}

// Server values of one float each, by the index the server's shortcut list gave their names.
using ServerFloats = std::vector<std::pair<uint32_t, float>>;

// The body's start up to the own player's sections: the header (with the server values given),
// the own player, an NPC and a type-named entity, the list's end, no pushes, positions or
// movement, and no deletes.
inline void entityList(Packet* p, const ServerFloats& serverValues = {}, CostumeWriter costume = &playerCostume) {
    bits(p, 1, 0);     // not an odd send
    for (const auto& [index, value] : serverValues) {
        pack(p, 1, index);
        pktSendF32(p, value);
    }
    pack(p, 1, 0);     // the server values' end
    bits(p, 32, 6000);
    bits(p, 32, 777);
    bits(p, 1, 1);     // the default interpolation
    pack(p, 1, kPlayerId);
    playerUpdate(p, 0, costume);
    pack(p, 1, kNpcId - kPlayerId - 1);
    npcUpdate(p);
    pack(p, 1, kTypedId - kNpcId - 1);
    typedUpdate(p);
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    bits(p, 1, 0);  // no future pushes
    bits(p, 1, 0);  // no physics position
    bits(p, 1, 0);  // nor step id
    bits(p, 1, 0);  // no motion record
    bits(p, 1, 0);  // no movement block
    bits(p, 1, 0);  // no placement
    pack(p, 1, 0);  // no deletes
}

// The body's start with the own player alone (of that access level): the header, the own player,
// the list's end, no pushes, positions or movement, and no deletes.
inline void ownPlayerAloneList(Packet* p, uint32_t accessLevel = 0) {
    bits(p, 1, 0);     // not an odd send
    pack(p, 1, 0);     // no server values
    bits(p, 32, 6000);
    bits(p, 32, 777);
    bits(p, 1, 1);     // the default interpolation
    pack(p, 1, kPlayerId);
    playerUpdate(p, accessLevel);
    pack(p, 1, 0);
    bits(p, 1, 1);  // a create block
    bits(p, 1, 1);  // that ends the list
    for (int i = 0; i < 6; ++i) bits(p, 1, 0);  // no pushes, physics, step id, motion, movement, placement
    pack(p, 1, 0);  // no deletes
}

// The body of SERVER_UPDATE, then one game command.
inline void updateMessage(Packet* p) {
    entityList(p);
    static Character before{}, after{};  // the own player's full statistics
    after.level = 7;
    after.experience = 1234;
    after.influence = 5000;
    after.attrCur.fHitPoints = 412.5f;
    ParserSendStruct(p, ParseCharacterFullStats, &before, &after, false, false, true);
    bits(p, 1, 0);     // power information: no power update, no ranges
    bits(p, 1, 0);
    bits(p, 1, 0);     // no power modes
    pack(p, 4, 0);     // badges: the window value, no badges, no recent, no supergroup
    bits(p, 1, 0);
    bits(p, 1, 0);
    bits(p, 1, 0);
    pack(p, 1, 0);     // inventories: no item records,
    autoInt(p, 1);     // the auction inventory
    static AuctionInventory auction{};
    auction.inventorySize = 3;
    ParserSendStruct(p, ParseAuctionInventory, nullptr, &auction, true, false, true);
    pack(p, 1, 0);     // no invention
    str(p, "");        // workshop
    bits(p, 1, 1);     // no team list
    pack(p, 1, 0);     // no supergroup
    bits(p, 1, 1);     // no league
    bits(p, 1, 1);     // attribute descriptions:
    bits(p, 1, 0);     // no window,
    bits(p, 1, 0);     // changed values only,
    for (int i = 0; i < 11; ++i) bits(p, 1, 0);  // none
    pack(p, 1, 0);     // no dynamic world objects
    bits(p, 1, 0);     // no sky fade
    bits(p, 1, 0);     // no movement values
    pack(p, 1, SERVER_CON_PRINTF);
    str(p, kArrived);
    pack(p, 1, 0);
}

// The start of the own player's section of a full update, up to its full statistics: server
// values, account data, player type, the character of the given class and origin with no powers
// (or the powers block given), no boosts or inventory items and an empty inspiration grid of the
// given size, the power set names, side and PvP, its experience and hit points 400 of 500. The
// blocks behind it (trays, windows, chat settings...) are not written: a reader stops there with
// the character made.
inline void ownPlayerFullStart(Packet* p, const char* className, const char* originName, int inspirationCols = 0,
                               int inspirationRows = 0, void (*powers)(Packet*) = nullptr) {
    for (uint32_t v : {1u, 0u, 1u, 3u, 0u}) pack(p, v == 3 ? 2 : 1, v);
    uint8_t account[128] = {};
    pktSendBitsArray(p, 1024, account);
    bits(p, 1, 0);  // hero
    bits(p, 2, 0);
    bits(p, 3, 0);
    bits(p, 1, 0);
    str(p, className);
    str(p, originName);
    pack(p, 5, 7);  // level
    autoInt(p, 0);
    pack(p, 4, 0);  // build
    autoInt(p, 0);
    static Character blank{};
    if (powers) powers(p);
    else character_SendPowers(p, &blank);
    pack(p, 3, uint32_t(inspirationCols));  // the inspiration grid, every position empty
    pack(p, 3, uint32_t(inspirationRows));
    for (int i = 0; i < inspirationCols * inspirationRows; ++i) bits(p, 1, 0);
    character_SendBoosts(p, &blank);
    character_SendInventories(&blank, p);
    str(p, "");  // the power set names
    str(p, "");
    pack(p, 2, 1);  // ally
    pack(p, 4, 0);
    bits(p, 1, 0);  // no PvP
    bits(p, 1, 0);
    pack(p, 5, 0);
    bits(p, 1, 0);
    // A living character: the full statistics carry its hit points.
    static Character alive = [] {
        Character c{};
        c.level = 7;
        c.experience = 1234;  // inside level 8 of the sample folder's table
        c.attrCur.fHitPoints = 400;
        c.attrMax.fHitPoints = 500;
        return c;
    }();
    ParserSendStruct(p, ParseCharacterFullStats, &blank, &alive, false, false, true);
}

// The body of SERVER_ALLENTS after its id as far as it is written: the entities' list with the
// own player, then the start of its own section.
inline void fullUpdate(Packet* p, const char* className, const char* originName, const ServerFloats& serverValues = {},
                       CostumeWriter costume = &playerCostume, void (*powers)(Packet*) = nullptr) {
    entityList(p, serverValues, costume);
    ownPlayerFullStart(p, className, originName, 0, 0, powers);
}

}  // namespace ownplayer
