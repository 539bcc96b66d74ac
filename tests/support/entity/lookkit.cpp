// Writers of the appearance and rare-block components, and the test services behind them.
#include "support/entity/lookkit.h"

#include <cstdlib>
#include <cstring>

#include "character/powercust.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "support/entity/entkit.h"

namespace enttest {

namespace {

// The service lambdas capture nothing, so they reach the log through this variable. Constructing a
// LookDoubles empties it, which keeps one test's entries out of the next.
std::vector<std::string> g_log;

// Items travel through the rule services as opaque pointers: itemFind returns the address of a
// table element, and itemName and itemType cast it back, so they must be given only pointers from
// itemFind.
struct KitItem {
    const char* name;
    int type;
};
const KitItem kItems[] = {{"Kelvaroitem", 9}, {"Tanivoitem", 3}};
const char* const kRecipes[] = {"Ruzorecipe", "Ovalirecipe"};

// A badge's index is not its position in the table: badgeAt takes positions 0, 1 and 2 and reports
// indexes 2, 5 and 6.
struct KitBadge {
    const char* name;
    int index;
    bool counts;
};
// The largest index here must agree with the 6 that badgeMaxIndex returns.
const KitBadge kBadges[] = {{"Vorabadge", 2, true}, {"Sulebadge", 5, false}, {"Minabadge", 6, true}};

const float kPalette1[][3] = {{255, 0, 0}, {0, 128, 255}};
const float kPalette2[][3] = {{10, 20, 30}};
// The last number of each entry is the row count of its colour table and has to change with it;
// likewise the palettes service returns the length of this array as a literal 2.
const PowerCustPalette kPalettes[] = {{"Warm", kPalette1, 2}, {"Dusk", kPalette2, 1}};

// An empty string costs a single 0 bit and no text, so a test cannot send a string that is present
// but empty through this helper.
void optString(Packet* p, const std::string& s) {
    pktSendBits(p, 1, s.empty() ? 0 : 1);
    if (!s.empty()) pktSendString(p, s.c_str());
}

void writeCostumeValue(Packet* p, uint32_t value) { pktSendBits(p, 16, value); }

void note(const std::string& text) { g_log.push_back(text); }

}  // namespace

// A null list and an empty one differ on the wire: null is a lone 0 bit, while an empty list is a
// 1 bit followed by a count of 0.
void writePowerCustList(Packet* p, const std::vector<PcEntry>* list) {
    pktSendBits(p, 1, list ? 1 : 0);
    if (!list) return;
    pktSendBitsAuto(p, uint32_t(list->size()));
    for (const PcEntry& e : *list) {
        pktSendBitsAuto(p, e.id);
        pktSendBitsAuto(p, e.color1);
        pktSendBitsAuto(p, e.color2);
        pktSendString(p, e.token.c_str());
    }
}

// The kind selects what follows. Kind 0 goes out as absent with nothing after it, and kind 1 can
// run on into the NPC block that kind 3 consists of.
void writeCostume(Packet* p, const CostumeDesc& c) {
    sendOptionalPacked(p, 2, uint32_t(c.kind));
    if (c.kind == 1) {
        pktSendBits(p, 1, c.hasSlots);
        if (c.hasSlots) pktSendBits(p, 8, c.slotBlock);
        pktSendBits(p, 1, c.emote);
        // The same condition is tested a second time because the emote bit lies between the slot
        // block and the two slot numbers.
        if (c.hasSlots) {
            pktSendBits(p, 8, c.currentSlot);
            pktSendBits(p, 8, c.slotCount);
        }
        pktSendBits(p, 1, c.all);
        if (c.all) {
            // Four bits hold at most 15, so the list must not be longer: every costume in it is
            // written, whatever the count says.
            pktSendBits(p, 4, uint32_t(c.costumes.size()));
            for (uint32_t v : c.costumes) writeCostumeValue(p, v);
        } else {
            // No count precedes the single costume, so exactly one value must be written; an empty
            // list sends 0 to keep the following fields aligned.
            writeCostumeValue(p, c.costumes.empty() ? 0 : c.costumes[0]);
        }
        pktSendBits(p, 1, c.hasSg);
        if (c.hasSg) {
            writeCostumeValue(p, c.sgCostume);
            pktSendBits(p, 1, c.sgMode);
            pktSendBits(p, 1, c.sgBit2);
        }
        pktSendBits(p, 1, c.hasFx);
        if (c.hasFx) pktSendString(p, c.fx.c_str());
        pktSendBits(p, 1, c.npcLook);
    }
    if (c.kind == 3 || (c.kind == 1 && c.npcLook)) {
        pktSendBitsPack(p, 12, c.npcIndex);
        pktSendBitsPack(p, 1, c.npcVariant);
        optString(p, c.displayName);
        // npcParts is both flag and value: 0 sends only the absent flag, while 7 sends a flag of 1
        // and then 7 in the eight bits that npcPartsReceive reads.
        pktSendBitsPack(p, 1, c.npcParts ? 1 : 0);
        if (c.npcParts) pktSendBits(p, 8, c.npcParts);
    }
    if (c.kind == 2) writeCostumeValue(p, c.owned);
    if (c.kind == 4) {
        pktSendString(p, c.typeName.c_str());
        optString(p, c.displayName);
    }
}

// Kind 1 carries the slot data and one or all lists, kind 2 a single list, and any other kind
// nothing beyond the kind itself.
void writePowerCust(Packet* p, const PowerCustDesc& s) {
    sendOptionalPacked(p, 2, uint32_t(s.kind));
    if (s.kind == 1) {
        // has-data covers the two slot values; "all" and the lists always follow.
        pktSendBits(p, 1, s.hasData);
        if (s.hasData) {
            pktSendBits(p, 8, s.currentSlot);
            pktSendBits(p, 8, s.slotCount);
        }
        pktSendBits(p, 1, s.all);
        if (s.all) {
            pktSendBits(p, 4, uint32_t(s.lists.size()));
            // The address of an element is never null, so each list here is marked present even
            // when it has no entries. Only the single-list forms can send an absent list.
            for (const auto& list : s.lists) writePowerCustList(p, &list);
        } else {
            writePowerCustList(p, s.lists.empty() ? nullptr : &s.lists[0]);
        }
    } else if (s.kind == 2) {
        writePowerCustList(p, s.lists.empty() ? nullptr : &s.lists[0]);
    }
}

// The count comes first, so an empty vector writes a count of 0 and nothing more. Fields sent
// through the optional helpers treat 0 as absent, so an explicit zero cannot be expressed for
// them.
void writeNetFx(Packet* p, const std::vector<NetFxDesc>& list) {
    pktSendBitsPack(p, 1, uint32_t(list.size()));
    for (const NetFxDesc& f : list) {
        pktSendBits(p, 2, f.command);
        pktSendBits(p, 32, f.netId);
        pktSendBits(p, 1, f.aim);
        sendOptionalBits(p, 4, f.typeFlags);
        sendOptionalPacked(p, 12, f.handle);
        pktSendBits(p, 1, f.hasColors);
        if (f.hasColors) {
            pktSendBits(p, 32, f.color1);
            pktSendBits(p, 32, f.color2);
        }
        sendOptionalPacked(p, 4, f.timer);
        sendOptionalBits(p, 32, f.trigger);
        pktSendOptionalF32(p, f.duration);
        pktSendOptionalF32(p, f.radius);
        sendOptionalBits(p, 4, f.power);
        sendOptionalBits(p, 32, f.debris);
        // The origin and target kinds are always written, 0 included.
        pktSendBits(p, 1, 1);
        pktSendBits(p, 2, f.originType);
        // Type 1 sends a position, type 0 an optional entity and a bone, and types 2 and 3 send
        // nothing after the type.
        if (f.originType == 1) {
            for (float v : f.originPos) pktSendF32(p, v);
        } else if (f.originType == 0) {
            sendOptionalPacked(p, 8, f.originEnt);
            pktSendBitsPack(p, 2, f.boneId);
        }
        pktSendBits(p, 1, 1);
        pktSendBits(p, 2, f.targetType);
        // Unlike an origin, a target given by position still carries the optional entity after its
        // coordinates.
        if (f.targetType == 1) {
            for (float v : f.targetPos) pktSendF32(p, v);
            sendOptionalPacked(p, 12, f.targetEnt);
        } else if (f.targetType == 0) {
            sendOptionalPacked(p, 12, f.targetEnt);
        }
    }
}

// Codes come in groups of three and the header counts groups: 6 codes send 2, then six 10-bit
// values. The length must be a multiple of three, as the division rounds down while the loop
// writes every code, and at most 93, as 5 bits hold up to 31 groups.
void writeRagdoll(Packet* p, const std::vector<uint32_t>& codes) {
    sendOptionalBits(p, 5, uint32_t(codes.size() / 3));
    for (uint32_t c : codes) pktSendBits(p, 10, c);
}

// The controlled flag itself is not written, so the reader must already know whether this entity
// is the controlled one; otherwise it misreads everything from the first bit.
void writeRare(Packet* p, const RareDesc& r) {
    if (r.controlled) {
        pktSendBits(p, 1, r.tfPresent);
        if (r.tfPresent) {
            // Present but inactive is a valid state: this bit is 0 and writing resumes at tfValue.
            pktSendBits(p, 1, r.tfActive);
            if (r.tfActive) {
                for (uint32_t v : r.tfValues) pktSendBitsAuto(p, v);
                pktSendString(p, r.tfName.c_str());
                pktSendBits(p, 1, r.tfCostumeBit);
                // Two bits guard the costume, so a test can send the outer bit set with no costume
                // behind it. The NPC parts below use the same pattern.
                if (r.tfCostumeBit) {
                    pktSendBits(p, 1, r.tfHasCostume);
                    if (r.tfHasCostume) writeCostumeValue(p, r.tfCostume);
                }
                pktSendBits(p, 1, r.tfNpcBit);
                if (r.tfNpcBit) {
                    pktSendBits(p, 1, r.tfHasParts);
                    if (r.tfHasParts) pktSendBits(p, 8, r.tfParts);
                }
                pktSendBits(p, 1, r.tfInfo);
                if (r.tfInfo) {
                    for (const std::string& t : r.tfTexts) pktSendString(p, t.c_str());
                    for (uint32_t v : r.tfInfoValues) pktSendBitsAuto(p, v);
                }
            }
        }
        // This lies outside the tfPresent block, so a controlled entity gets it even when that
        // block is absent.
        pktSendBitsPack(p, 1, r.tfValue);
        pktSendBits(p, 1, r.tfHasValues);
        if (r.tfHasValues) {
            pktSendBitsAuto(p, r.tfMask);
            // The values are all written whatever bits the mask has; the mask does not select
            // among them here.
            for (uint32_t v : r.tfMaskValues) pktSendBitsAuto(p, v);
        }
    }
    // From here on the layout is the same for controlled and other entities.
    pktSendBits(p, 1, r.sendOnOddSend);
    pktSendBitsPack(p, 2, r.allegiance);
    pktSendBitsPack(p, 4, r.gang);
    pktSendBitsPack(p, 1, r.ignoreCombatMods);
    // The extra value follows only a non-zero ignoreCombatMods, so a reader has to test that field
    // before going on.
    if (r.ignoreCombatMods) pktSendBitsAuto(p, r.combatModValue);
    pktSendBits(p, 1, r.playerType);
    pktSendBits(p, 2, r.playerSubtype);
    pktSendBits(p, 3, r.progress);
    pktSendBits(p, 1, r.byLocation);
    pktSendBits(p, 1, r.pvpSwitch);
    pktSendBits(p, 1, r.pvpActive);
    pktSendBitsPack(p, 5, r.pvpValue);
    pktSendBits(p, 1, r.pvpBit2);
    pktSendBits(p, 1, r.noCollision);
    pktSendBits(p, 1, r.selectable);
    pktSendBits(p, 1, r.noDraw);
    pktSendBits(p, 1, r.showOnMap);
    pktSendBits(p, 2, r.contact);
    pktSendBits(p, 1, r.alwaysCon);
    pktSendBits(p, 1, r.seeThrough);
    optString(p, r.name);
    pktSendBits(p, 1, r.petPresent);
    if (r.petPresent) {
        pktSendBitsPack(p, 12, r.owner);
        pktSendBitsPack(p, 12, r.creator);
        pktSendBits(p, 1, 0);  // no creating power
        pktSendBits(p, 1, r.petFlag1);
        pktSendBits(p, 1, r.petFlag);
        pktSendBits(p, 1, r.petFlag2);
        optString(p, r.petName);
        pktSendBitsPack(p, 1, r.petValue);
        optString(p, r.petText);
    }
    pktSendBits(p, 1, r.afk);
    if (r.afk) {
        pktSendBits(p, 1, r.afkHasMessage);
        if (r.afkHasMessage) pktSendString(p, r.afkMessage.c_str());
    }
    pktSendBits(p, 1, r.sgPresent);
    if (r.sgPresent) {
        pktSendBitsPack(p, 2, r.sgMember);
        // A present block with sgMember 0 ends here, which lets a test send the block without any
        // group details.
        if (r.sgMember) {
            pktSendString(p, r.sgName.c_str());
            pktSendString(p, r.sgEmblem.c_str());
            pktSendBits(p, 32, r.sgColor1);
            pktSendBits(p, 32, r.sgColor2);
            pktSendBitsPack(p, 2, r.sgMounts);
            pktSendBits(p, 1, r.sgHasTask);
            if (r.sgHasTask) pktSendBits(p, 8, 0x5a);  // the test task status
            pktSendBitsAuto(p, uint32_t(r.sgTokens.size()));
            for (const auto& t : r.sgTokens) {
                pktSendString(p, t.name.c_str());
                pktSendBitsPack(p, 1, t.value);
                pktSendBitsPack(p, 1, t.value2);
            }
            pktSendBitsAuto(p, uint32_t(r.sgRecipes.size()));
            for (const auto& rc : r.sgRecipes) {
                pktSendBits(p, 1, rc.unlimited);
                // An unlimited recipe has no count, but its name follows in both cases.
                if (!rc.unlimited) pktSendBitsPack(p, 3, rc.count);
                pktSendString(p, rc.name.c_str());
            }
            pktSendBitsAuto(p, uint32_t(r.sgSpecials.size()));
            for (const auto& s : r.sgSpecials) {
                pktSendString(p, s.name.c_str());
                for (uint32_t v : s.values) pktSendBitsAuto(p, v);
            }
        }
    }
    pktSendBits(p, 1, r.pactPresent);
    if (r.pactPresent) {
        pktSendBitsAuto(p, r.pactId);
        // A pact id of 0 closes the block at once, without even a member count.
        if (r.pactId) {
            pktSendBitsAuto(p, uint32_t(r.pactMembers.size()));
            for (const auto& m : r.pactMembers) {
                pktSendBitsAuto(p, m.dbId);
                pktSendBits(p, 1, m.hasName);
                if (m.hasName) pktSendString(p, m.name.c_str());
            }
        }
    }
    pktSendBits(p, 1, r.logoutPresent);
    if (r.logoutPresent) {
        pktSendBits(p, 1, r.loggingOut);
        sendOptionalPacked(p, 5, r.logoutSeconds);
    }
}

// The services read these two variables when called, so a test can change them after constructing
// LookDoubles; each construction puts them back to these values.
int LookDoubles::screen = kCostumeScreenNone;
bool LookDoubles::menuActive = false;

std::vector<std::string>& LookDoubles::log() { return g_log; }

const void* LookDoubles::recipe(const char* name) {
    // The loop variable is a reference because its address is the result: it has to point into
    // kRecipes, not at a local copy. The same name in any letter case therefore gives the same
    // pointer, which tests can compare.
    for (const char* const& r : kRecipes)
        if (nocase::equal(r, name)) return &r;
    return nullptr;
}

// Clears the shared state first, then fills and installs each service table in turn. The log and
// the two settings are static, so two live objects would share them.
LookDoubles::LookDoubles() {
    g_log.clear();
    screen = kCostumeScreenNone;
    menuActive = false;

    EntCostumeServices costume;
    costume.bodyPartCount = [] { return 4; };
    costume.create = [](int parts) {
        // Zeroed memory gives a new costume the value 0. It comes from calloc because destroy and
        // clone work on the same plain allocation, released with free.
        auto* c = static_cast<LookCostume*>(std::calloc(1, sizeof(LookCostume)));
        c->parts = parts;
        return reinterpret_cast<Costume*>(c);
    };
    costume.clone = [](const Costume* from) {
        auto* c = static_cast<LookCostume*>(std::calloc(1, sizeof(LookCostume)));
        // Cloning null is allowed and yields a zeroed costume, not null.
        if (from) *c = *reinterpret_cast<const LookCostume*>(from);
        return reinterpret_cast<Costume*>(c);
    };
    costume.destroy = [](Costume* c) { std::free(c); };
    entSvcSetCostume(costume);

    EntLookCostumeServices look;
    look.receive = [](Packet* p, Costume* c) {
        // The bits are read before the costume is checked, so a null costume still leaves the
        // packet aligned. After a read error the old value is kept.
        const uint32_t v = pktGetBits(p, 16);
        if (c && !p->stream.errorFlags) reinterpret_cast<LookCostume*>(c)->value = v;
    };
    look.init = [](Costume* c) { reinterpret_cast<LookCostume*>(c)->value = 0; };
    look.receiveSlots = [](Packet* p, Entity*) { note("slots " + std::to_string(pktGetBits(p, 8))); };
    look.npcPartsReceive = [](Packet* p, NpcCostumeParts** parts) {
        const uint32_t v = pktGetBits(p, 8);
        if (!parts || p->stream.errorFlags) return;
        // The first receipt allocates and later ones reuse the block, so the caller's pointer must
        // start as null. npcPartsFree releases it.
        if (!*parts) *parts = reinterpret_cast<NpcCostumeParts*>(std::calloc(1, sizeof(uint32_t)));
        *reinterpret_cast<uint32_t*>(*parts) = v;
    };
    look.npcPartsFree = [](NpcCostumeParts* parts) { std::free(parts); };
    look.applyPartNames = [](Costume* c, const NpcCostumeParts* parts) {
        // Adding, not replacing, keeps both sources visible in the result: a costume of value 900
        // with parts 7 ends up as 907.
        reinterpret_cast<LookCostume*>(c)->value += *reinterpret_cast<const uint32_t*>(parts);
    };
    look.npcCostume = [](int index, int) -> Costume* {
        // Static storage keeps the returned pointers valid between calls, so they must not be
        // passed to destroy, and a change made through one persists. Index 1 gives value 901; an
        // index outside 0 to 2 falls back to the first entry, 900.
        static LookCostume npcs[3] = {{4, 900}, {4, 901}, {4, 902}};
        return reinterpret_cast<Costume*>(&npcs[index >= 0 && index < 3 ? index : 0]);
    };
    look.apply = [](Entity* e, bool received) {
        note(std::string(received ? "apply received " : "apply ") + std::to_string(costumeValue(e->costume)));
    };
    look.palettes = [](Entity*, const PowerCustPalette** out) {
        *out = kPalettes;
        return 2;
    };
    // This match is case-sensitive, unlike the recipe and item lookups: "star" is unknown.
    look.emblemKnown = [](const char* name) { return std::strcmp(name, "Star") == 0; };
    look.costumeScreen = [] { return LookDoubles::screen; };
    look.tailorLeave = [] { note("leave tailor"); };
    entLookSetCostume(look);

    EntLookUiServices ui;
    ui.shellMenuActive = [] { return LookDoubles::menuActive; };
    ui.setUISkin = [](int skin) { note("skin " + std::to_string(skin)); };
    ui.chatSelectSideTabs = [](int side) { note("tabs " + std::to_string(side)); };
    ui.inventoryRefresh = [] { note("inventory"); };
    ui.compassShowSgTask = [](Entity*) { note("compass"); };
    ui.clearSgTaskWaypoints = [](Entity*) { note("waypoints"); };
    ui.arcSearchAddResult = [](const int32_t values[2], const char* const texts[3]) {
        // Values 3 and 4 with texts a, b and c are logged as "arc 3 4 a b c".
        note("arc " + std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + texts[0] + " " +
             texts[1] + " " + texts[2]);
    };
    ui.taskStatusReceive = [](Packet* p, void** status) {
        const uint32_t v = pktGetBits(p, 8);
        if (!*status) *status = std::calloc(1, sizeof(uint32_t));
        *static_cast<uint32_t*>(*status) = v;
    };
    ui.taskStatusFree = [](void* status) { std::free(status); };
    entLookSetUi(ui);

    EntLookAnimServices anim;
    anim.ragdollCreate = [](Entity*) {
        note("ragdoll");
        // Only the address matters: it serves as a non-null handle, the same one for every entity,
        // with no ragdoll data behind it.
        static int ragdoll;
        return reinterpret_cast<Ragdoll*>(&ragdoll);
    };
    anim.ragdollRecord = [](Entity*, uint32_t time) { note("record " + std::to_string(time)); };
    anim.ragdollApply = [](Entity*, const int32_t* codes, int n, uint32_t) {
        // The first code is read unconditionally, so there must be at least one. Six codes
        // starting with 12 log "pose 6 12".
        note("pose " + std::to_string(n) + " " + std::to_string(codes[0]));
    };
    anim.ragdollEnd = [](Entity*) { note("ragdoll end"); };
    entLookSetAnim(anim);

    EntLookRuleServices rules;
    rules.recipeFind = [](const char* name) { return static_cast<const DetailRecipe*>(LookDoubles::recipe(name)); };
    rules.itemFind = [](const char* name) -> const void* {
        for (const KitItem& item : kItems)
            if (nocase::equal(item.name, name)) return &item;
        return nullptr;
    };
    rules.itemName = [](const void* item) { return static_cast<const KitItem*>(item)->name; };
    rules.itemType = [](const void* item) { return static_cast<const KitItem*>(item)->type; };
    // Computed from the table, so a new badge is counted without a change here.
    rules.badgeCount = [] { return int(sizeof kBadges / sizeof kBadges[0]); };
    // The position must lie between 0 and badgeCount minus 1, since the table is indexed without a
    // check.
    rules.badgeAt = [](int i, int* index, bool* counts, const char** name) {
        *index = kBadges[i].index;
        *counts = kBadges[i].counts;
        *name = kBadges[i].name;
        return true;
    };
    rules.badgeMaxIndex = [] { return 6; };
    entLookSetRules(rules);
}

LookDoubles::~LookDoubles() { entLookResetAll(); }

}  // namespace enttest
