// Attribute descriptions: the parse tables, offsets and the key index, the attribute labels,
// the entity update's description block and the combat monitor list.
#include "character/attribdesc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "entity/entclient.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/textparser.h"

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;

const StaticDefine kTypes[] = {
    staticDefineIntRows(),
    staticDefineInt("Cur", kAttribDescType_Cur),
    staticDefineInt("Str", kAttribDescType_Str),
    staticDefineInt("Res", kAttribDescType_Res),
    staticDefineInt("Max", kAttribDescType_Max),
    staticDefineInt("Mod", kAttribDescType_Mod),
    staticDefineInt("Special", kAttribDescType_Special),
    staticDefineEnd(),
};

const StaticDefine kStyles[] = {
    staticDefineIntRows(),
    staticDefineInt("None", 0),
    staticDefineInt("Percent", 1),
    staticDefineInt("Magnitude", 2),
    staticDefineInt("Distance", 3),
    staticDefineInt("PercentMinus100", 4),
    staticDefineInt("PerSecond", 5),
    staticDefineInt("Speed", 6),
    staticDefineInt("ResistanceDuration", 7),
    staticDefineInt("Multiply", 8),
    staticDefineInt("Integer", 9),
    staticDefineInt("EnduranceReduction", 10),
    staticDefineInt("InversePercent", 11),
    staticDefineEnd(),
};

// Index = code / 4.
constexpr const char* kNames[kAttribNameCount] = {
    "DamageType[0]", "DamageType[1]", "DamageType[2]", "DamageType[3]", "DamageType[4]",
    "DamageType[5]", "DamageType[6]", "DamageType[7]", "DamageType[8]", "DamageType[9]",
    "DamageType[10]", "DamageType[11]", "DamageType[12]", "DamageType[13]", "DamageType[14]",
    "DamageType[15]", "DamageType[16]", "DamageType[17]", "DamageType[18]", "DamageType[19]",
    "HitPoints", "Absorb", "Endurance", "Insight", "Rage", "ToHit",
    "DefenseType[0]", "DefenseType[1]", "DefenseType[2]", "DefenseType[3]", "DefenseType[4]",
    "DefenseType[5]", "DefenseType[6]", "DefenseType[7]", "DefenseType[8]", "DefenseType[9]",
    "DefenseType[10]", "DefenseType[11]", "DefenseType[12]", "DefenseType[13]",
    "DefenseType[14]", "DefenseType[15]", "DefenseType[16]", "DefenseType[17]",
    "DefenseType[18]", "DefenseType[19]", "Defense", "SpeedRunning", "SpeedFlying",
    "SpeedSwimming", "SpeedJumping", "JumpHeight", "MovementControl", "MovementFriction",
    "Stealth", "StealthRadius", "StealthRadiusPlayer", "PerceptionRadius", "Regeneration",
    "Recovery", "InsightRecovery", "ThreatLevel", "Taunt", "Placate", "Confused", "Afraid",
    "Terrorized", "Held", "Immobilized", "Stunned", "Sleep", "Fly", "Jumppack", "Teleport",
    "Untouchable", "Intangible", "OnlyAffectsSelf", "ExperienceGain", "InfluenceGain",
    "PrestigeGain", "NullBool", "Knockup", "Knockback", "Repel", "Accuracy", "Radius", "Arc",
    "Range", "TimeToActivate", "RechargeTime", "InterruptTime", "EnduranceDiscount",
};

// Codes 460..503; null entries are unlabelled.
constexpr const char* kSpecialNames[] = {
    "(translucency)", "(ent create)", "(clear damagers)", "(silent kill)",
    "(xp debt protection)", "(set mode)", "(set costume)", "(glide)", nullptr, "(avoid)",
    "(reward)", "(xp debt)", "DropToggles", "GrantPower", "(revoke power)", "(unset mode)",
    "(global chance mod)", "(power chance mod)", "(grant boosted power)", "ViewAttributes",
    "(rewardsource)", "(rewardsourceteam)", "(clearfog)", "CombatPhase", "CombatModShift",
    "RechargePower", "VisionPhase", "NinjaRun", "Walk", "BeastRun", "SteamJump",
    "DesignerStatus", "ExclusiveVisionPhase", "HoverBoard", "SetSZEValue", "AddBehavior",
    "PowerRedirect", "MagicCarpet", "TokenAdd", "TokenSet", "TokenClear", nullptr, nullptr,
    "ParkourRun",
};
// Special codes index kSpecialNames after subtracting 460, so code 472 gives entry 12,
// "DropToggles".
constexpr int kSpecialFirst = 460;
constexpr int kSpecialCount = int(sizeof kSpecialNames / sizeof kSpecialNames[0]);
// A row added or dropped in the middle would shift each later label to a wrong code; these checks
// catch a changed row count, though not a changed order.
static_assert(kSpecialCount == 503 - kSpecialFirst + 1);
static_assert(kAttribNameCount * 4 == 368);

// Entries stay null until attribdesc_InitNames runs, and attribName reports a null entry as
// "Unknown".
const char* s_names[kAttribNameSlots];
// Maps a key to a description inside the category list. It borrows those pointers, so it must be
// dropped before the list is freed.
StashTable s_index;
// The entity named by the latest full description block, or null when that block named none or its
// id did not resolve.
Entity* s_described;

MemoryPool* contributionPool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("AttribContribution", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(AttribContribution), 64);
        return p;
    }();
    return s_pool;
}

// The records go back to their pool before the array that points at them is destroyed. Source
// names are not freed here, as they come from the string cache.
void clearContributions(AttribDescription* desc) {
    for (int i = 0; i < eaSize(&desc->ppContributers); ++i)
        mpFree(contributionPool(), desc->ppContributers[i]);
    eaDestroy(&desc->ppContributers);
}

// Visits categories from last to first, and the descriptions in each from last to first, skipping
// nulls. The full network block carries its values in this order without keys, so changing the
// direction would assign them to the wrong descriptions.
template <class Fn>
void forEachDescription(const AttribCategoryList* list, Fn fn) {
    if (!list) return;
    for (int c = eaSize(&list->ppCategories) - 1; c >= 0; --c) {
        AttribCategory* cat = list->ppCategories[c];
        if (!cat) continue;
        for (int d = eaSize(&cat->ppAttrib) - 1; d >= 0; --d)
            if (cat->ppAttrib[d]) fn(cat->ppAttrib[d]);
    }
}

}  // namespace

// The value, state and contributor list have no rows here, because they are filled from the
// network by receiveAttribDescription.
const ParseTableRow ParseAttribDescription[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString | STRUCTPARAM, offsetof(AttribDescription, pchName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(AttribDescription, pchDisplayName), 0, nullptr, 0},
    {"Tooltip", kString, offsetof(AttribDescription, pchToolTip), 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(AttribDescription, eType), 0, kTypes, 0},
    {"Style", TOK_INT, offsetof(AttribDescription, eStyle), 0, kStyles, 0},
    {"Key", TOK_INT, offsetof(AttribDescription, iKey), 0, nullptr, 0},
    {"Offset", TOK_INT, offsetof(AttribDescription, iOffset), 0, nullptr, 0},
    {"ShowBase", TOK_BOOL, offsetof(AttribDescription, bShowBase), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseAttribCategory[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString | STRUCTPARAM, offsetof(AttribCategory, pchName), 0, nullptr, 0},
    {"Attrib", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AttribCategory, ppAttrib),
     sizeof(AttribDescription), ParseAttribDescription, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseAttribCategoryList[] = {
    {"AttribCategory", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY,
     offsetof(AttribCategoryList, ppCategories), sizeof(AttribCategory), ParseAttribCategory, 0},
    {},
};

AttribCategoryList g_AttribCategoryList;

// Combines type and offset into one number, giving each type its own range of kAttribDescKeyStride
// keys. For a Max description at offset 80 the key is kAttribDescType_Max * kAttribDescKeyStride +
// 80. A null description gives -1, the value that means no key.
int attribdesc_Key(const AttribDescription* desc) {
    if (!desc) return -1;
    // Type and offset come from the file as they are: a key no int holds is no key.
    const int64_t key = int64_t(desc->eType) * kAttribDescKeyStride + desc->iOffset;
    return key >= INT32_MIN && key <= INT32_MAX ? int(key) : -1;
}

// Gives each description whose name is in kNames, ignoring case, the offset index * 4: "HitPoints"
// is entry 20 and gets 80. This must happen before the index is built, since the keys contain the
// offset.
void attribdesc_FillOffsets(AttribCategoryList* list) {
    forEachDescription(list, [](AttribDescription* desc) {
        for (int i = 0; i < kAttribNameCount; ++i) {
            if (desc->pchName && nocase::equal(desc->pchName, kNames[i])) {
                desc->iOffset = i * 4;
                // Leaves only the lambda, so the walk goes on with the next description. A matched
                // name therefore takes precedence over the Special rule below.
                return;
            }
        }
        // Special descriptions without a known name use their own key as offset; other unmatched
        // ones keep the offset they had.
        if (desc->eType == kAttribDescType_Special) desc->iOffset = desc->iKey;
    });
}

// Does nothing while an index exists, so a changed list is only picked up after attribdesc_Clear.
void attribdesc_BuildIndex(const AttribCategoryList* list) {
    if (s_index) return;
    s_index = stashTableCreateInt(64, __FILE__, __LINE__);
    forEachDescription(list, [](AttribDescription* desc) {
        const int key = attribdesc_Key(desc);
        // A description without a key is reported and left out, while the rest are still indexed.
        if (key == -1) {
            errorPrintf("Attrib description %s: type %d and offset %d make no key", desc->pchName ? desc->pchName : "",
                        desc->eType, desc->iOffset);
            return;
        }
        stashIntAddPointer(s_index, key, desc, false);
    });
}

void attribdesc_InitNames() {
    for (int i = 0; i < kAttribNameCount; ++i) s_names[i] = kNames[i];
}

// Returns null both for an unknown key and before the index is built.
AttribDescription* attribdesc_FindByKey(int key) {
    AttribDescription* desc = nullptr;
    if (s_index) stashIntFindPointer(s_index, key, &desc);
    return desc;
}

// Finds the description key that fits a power's attribute modifier, or -1 if there is none. An
// offset outside 0 to kAttribDescKeyStride - 1 is refused because it would spill into the key
// range of another type.
int attribdesc_KeyForAttribMod(const AttribModTemplate* mod) {
    if (!mod || mod->offAttrib >= kAttribDescKeyStride || mod->offAttrib < 0) return -1;
    int type;
    switch (mod->offAspect) {
        case kModAspect_Current: {
            // The Current aspect can match two types. With offset 80, the Cur key for 80 is tried
            // first, and only if no description has it does the search move on to the Mod key for
            // 80.
            const int cur = kAttribDescType_Cur * kAttribDescKeyStride + mod->offAttrib;
            if (attribdesc_FindByKey(cur)) return cur;
            type = kAttribDescType_Mod;
            break;
        }
        case kModAspect_Maximum: type = kAttribDescType_Max; break;
        case kModAspect_Strength: type = kAttribDescType_Str; break;
        case kModAspect_Resistance: type = kAttribDescType_Res; break;
        default: return -1;
    }
    const int key = type * kAttribDescKeyStride + mod->offAttrib;
    // The key is returned only if it resolves, so a result other than -1 can be passed to
    // attribdesc_FindByKey while the index stands.
    return attribdesc_FindByKey(key) ? key : -1;
}

// Releases what was attached to the descriptions at run time, not the descriptions themselves.
// Call it while the list is still intact, because the contributors are reached through it.
void attribdesc_Clear(AttribCategoryList* list) {
    forEachDescription(list, clearContributions);
    if (s_index) stashTableDestroy(s_index);
    s_index = nullptr;
    s_described = nullptr;
}

// Ordinary codes are byte offsets in steps of four, so 80 to 83 all give "HitPoints" once the
// names are set up. The result is never null: gaps in either table and codes outside both ranges
// read as "Unknown".
const char* attribName(int code) {
    if (code >= 0 && code < kAttribNameSlots * 4) {
        const char* name = s_names[code / 4];
        return name ? name : "Unknown";
    }
    if (code >= kSpecialFirst && code < kSpecialFirst + kSpecialCount) {
        const char* name = kSpecialNames[code - kSpecialFirst];
        return name ? name : "Unknown";
    }
    return "Unknown";
}

// Returns one of five buffers that each thread uses in turn, so up to five results can be in use
// together and the sixth call overwrites the first. Code 80 gives "AttrHitPoints". The caller must
// not free the result, and must copy it to keep it longer.
const char* attribNameKey(int code) {
    static thread_local char s_buffers[5][128];
    static thread_local int s_next;
    char* out = s_buffers[s_next];
    s_next = (s_next + 1) % 5;
    std::snprintf(out, 128, "Attr%s", attribName(code));
    return out;
}

Entity* attribdesc_DescribedEntity() { return s_described; }

namespace {
bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }
}  // namespace

// Reads one update in one of two forms: a full block that replaces all values and contributors, or
// a short list of changed values found by key. Fields have no markers on the wire, so each one
// must be read in order even when its value is then dropped.
void receiveAttribDescription(Entity* e, Packet* packet) {
    const bool openWindow = pktGetBits(packet, 1) == 1;
    // The bit has been read by now, so a client without this hook stays aligned with the packet.
    if (openWindow && VTR_HOOK_INSTALLED(charServices(), openCombatNumbersWindow))
        charServices().openCombatNumbersWindow();
    if (pktGetBits(packet, 1) == 1) {
        // Reset first, so that a full block without a valid id does not keep the entity of an
        // earlier one.
        s_described = nullptr;
        if (pktGetBits(packet, 1) == 1) {
            // A 32-bit id off the wire: only ids of the entity table resolve.
            const uint32_t id = pktGetBits(packet, 32);
            if (id > 0 && id < 0x7fffffffu) s_described = entFromIdValid(int(id));
        }
        // Values arrive without keys, so both sides must hold the same descriptions in the same
        // order. Old contributors are cleared here because the records that follow rebuild the
        // lists.
        forEachDescription(&g_AttribCategoryList, [packet](AttribDescription* desc) {
            desc->fVal = pktGetF32(packet);
            desc->iState = int(pktGetBits(packet, 2));
            clearContributions(desc);
        });
        // Source powers are resolved against the described entity, or against the updated entity
        // when none was named.
        Entity* source = s_described ? s_described : e;
        // A set bit announces each further contribution and a clear bit ends the list. The error
        // check comes first so that a damaged packet cannot keep the loop running.
        while (!readFailed(packet) && pktGetBits(packet, 1) == 1) {
            AttribContribution c{};
            const int key = int(pktGetBitsPack(packet, 10));
            c.ppowSource = VTR_HOOK_INSTALLED(charServices(), basePowerReceive)
                               ? charServices().basePowerReceive(packet, source)
                               : nullptr;
            c.iKind = int(pktGetBits(packet, 2));
            // Only kinds 2 and 3 carry a name and id; for the others both stay zero from the
            // initialiser.
            if (c.iKind == 2 || c.iKind == 3) {
                c.pchSourceName = stringCacheAdd(pktGetString(packet));
                c.iSourceId = int(pktGetBitsPack(packet, 20));
            }
            c.fMagSecondary = pktGetF32(packet);
            c.fMag = pktGetF32(packet);
            if (readFailed(packet)) break;  // a cut block adds nothing half-read
            // The lookup waits until the whole record is read, so an unknown key drops just this
            // record and the next one still starts at the right bit.
            AttribDescription* desc = attribdesc_FindByKey(key);
            if (!desc) continue;
            AttribContribution* same = nullptr;
            for (int i = 0; i < eaSize(&desc->ppContributers) && !same; ++i) {
                AttribContribution* old = desc->ppContributers[i];
                // Records merge only when the source id is nonzero and the id, kind and power all
                // agree. Kinds 0 and 1 have no id, so each of their records stays separate.
                if (c.iSourceId && old->iSourceId == c.iSourceId && old->iKind == c.iKind &&
                    old->ppowSource == c.ppowSource)
                    same = old;
            }
            if (same) {
                // Magnitudes of 5 and 3 from one source end as a single record of 8; its other
                // fields stay as the first record set them.
                same->fMag += c.fMag;
                continue;
            }
            auto* rec = static_cast<AttribContribution*>(mpAlloc(contributionPool()));
            *rec = c;
            eaPush(&desc->ppContributers, rec);
        }
        return;
    }
    // In the short form each slot costs one bit, and a clear bit means nothing changed there.
    // Contributors and the described entity are left as they were.
    for (int slot = 0; slot < kAttribDescChangedSlots; ++slot) {
        if (pktGetBits(packet, 1) != 1) continue;
        const int key = int(pktGetBits(packet, 32));
        const float val = pktGetF32(packet);
        const int state = int(pktGetBits(packet, 2));
        // A slot is applied only after it was read in full; slots applied before the failure keep
        // their new values.
        if (readFailed(packet)) return;
        AttribDescription* desc = attribdesc_FindByKey(key);
        // The slot's bits are already consumed, so an unknown key can be reported and skipped
        // without disturbing the next slot.
        if (!desc) {
            errorPrintf("Attrib description missing? keyID(%i) CombatStat(%i)", key, slot);
            continue;
        }
        desc->fVal = val;
        desc->iState = state;
    }
}

// Writes all kCombatMonitorCount entries with no count in front, so stats must point to at least
// that many and the receiver must expect the same number.
void attribdesc_Send(const CombatMonitorStat* stats, Packet* packet) {
    for (int i = 0; i < kCombatMonitorCount; ++i) {
        pktSendOptionalBitsPack(packet, uint32_t(stats[i].iKey));
        pktSendOptional4Bits(packet, uint32_t(stats[i].iOrder));
    }
}

bool load_AttribDescriptions() {
    int textLoaded = 0;
    const bool ok = ParserLoadFiles(nullptr, "defs/attrib_descriptions.def", "attrib_descriptions.bin",
                                    0, ParseAttribCategoryList, &g_AttribCategoryList, nullptr,
                                    &textLoaded, nullptr);
    // Offsets are worked out only when the loader reports a text load, and before the index is
    // built from them.
    if (textLoaded) attribdesc_FillOffsets(&g_AttribCategoryList);
    // The index and names are set up even when loading fails; the result only tells the caller how
    // the load went.
    attribdesc_BuildIndex(&g_AttribCategoryList);
    attribdesc_InitNames();
    return ok;
}
