// Fuzzes the power information text and the comparison rows over random definitions: powers
// whose modifiers grant and summon one another (themselves too), random Requires lists and
// numbers. Every build ends, and every number written is finite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "character/attribdesc.h"
#include "core/estring.h"
#include "fuzzutil.h"
#include "hud/powercompare.h"
#include "hud/powerinfo.h"
#include "hud/powerkit.h"
#include "hud/powerrules.h"

namespace {

// Reads the input front to back as a cursor. Once it runs out every read gives 0, so a short input
// still builds a complete set of definitions. The order of the reads below is the input's format:
// adding or moving one changes what all later bytes of a saved input mean.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // Finite values of the sizes definitions carry, negative ones and zero included.
    float number() {
        // The byte is taken as signed, so 0xFF gives -1 and then -0.25. The range is -32 to 31.75
        // in quarter steps.
        const int v = int(int8_t(byte()));
        return float(v) * 0.25f;
    }
};

constexpr const char* kTokens[] = {"arch", "source>", "Veraviri_Blaster", "eq", "isPVPMap?", "!", "&&", "||",
                                   "source.ownPower?", "enttype", "target>", "player", "kMeter", "0", ">",
                                   "minmax", "Veraviri_Wisp", "kSiphonMode", "source.Mode?", "<"};
constexpr const char* kNames[] = {"", "FireDamageDoT", "LethalKB25", "Scorch", "ColdDamage"};
constexpr const char* kPowerNames[] = {"P0", "P1", "P2", "P3", "P4", "P5"};
constexpr const char* kFullNames[] = {"Veraviri_Blast.Spark.P0", "Veraviri_Blast.Spark.P1", "Veraviri_Blast.Spark.P2",
                                      "Veraviri_Blast.Spark.P3", "Veraviri_Blast.Spark.P4", "Veraviri_Blast.Spark.P5"};
constexpr const char* kVillains[] = {"Veraviri_Wisp", "Veraviri_Guard"};

// The remainder by 8 picks the case, so three values in eight become the special attributes and
// the rest become a multiple of 4. For example 29 leaves 5, and 29 / 8 = 3 gives 12.
int attribFrom(uint8_t b) {
    switch (b % 8) {
    case 0: return kSpecialAttrib_EntCreate;
    case 1: return kSpecialAttrib_GrantPower;
    case 2: return kSpecialAttrib_DropToggles;
    default: return int(b / 8 % 115) * 4;
    }
}

// Searches for the letters printf writes for non-finite values, so a name or label holding "inf"
// or "nan" would fail as well; keep such words out of the tables above. Null passes, as no text
// was written.
bool allFinite(const char* text) {
    return !text || (!std::strstr(text, "nan") && !std::strstr(text, "inf"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool names = (attribdesc_InitNames(), true);
    (void)names;
    Bytes in{data, size};
    powerkit::PowerKit kit;
    PowerCategory* cat = kit.category("Veraviri_Blast");
    BasePowerSet* set = kit.set(cat, "Spark");
    CharacterClass* blaster = kit.playerClass("Veraviri_Blaster", {10.0f, 20.0f});
    kit.playerClass("Class_Wisp", {4.0f}, true);
    // One to six powers, within the bounds of list: a byte of 7 gives 2.
    const int powers = 1 + in.byte() % 6;
    BasePower* list[6] = {};
    static const ModAspect kAspects[] = {kModAspect_Current, kModAspect_Maximum, kModAspect_Strength,
                                        kModAspect_Resistance, kModAspect_Absolute};
    for (int i = 0; i < powers; ++i) {
        BasePower* p = kit.power(set, kPowerNames[i], PowerType(in.byte() % 6));
        list[i] = p;
        p->fRechargeTime = in.number();
        p->fTimeToActivate = in.number();
        p->fActivatePeriod = in.number();
        p->fEnduranceCost = in.number();
        p->fAccuracy = in.number();
        p->eTargetType = TargetType(in.byte() % 40);
        p->eEffectArea = EffectArea(in.byte() % 10);
        p->eShowInInventory = ShowPowerSetting(in.byte() % 3);
        const int mods = in.byte() % 7;
        for (int m = 0; m < mods; ++m) {
            AttribModTemplate* mod = kit.mod(p, attribFrom(in.byte()), kAspects[in.byte() % 5], in.number());
            mod->eType = ModType(in.byte() % 5);
            mod->eTarget = ModTarget(in.byte() % 7);
            mod->iVarIndex = (in.byte() & 1) ? 0 : -1;
            mod->fMagnitude = in.number();
            mod->fDuration = in.number();
            mod->fPeriod = in.number();
            mod->fDelay = in.number();
            mod->fChance = float(in.byte() % 5) * 0.25f;
            mod->bCancelOnMiss = in.byte() & 1;
            mod->bAllowStrength = in.byte() & 1;
            mod->pchName = kNames[in.byte() % 5];
            mod->pchEntityDef = kVillains[in.byte() % 2];
            // Drawn from all six names however many powers exist, so a modifier can name its own
            // power, a later one or one that was never made.
            mod->pchReward = kFullNames[in.byte() % 6];
            const int tokens = in.byte() % 5;
            // Up to four words in random order, so the list is often no well-formed expression.
            // The modulus has to match the length of kTokens.
            for (int t = 0; t < tokens; ++t) eaPush(&mod->ppchApplicationRequires, kTokens[in.byte() % 20]);
        }
    }
    for (const char* v : kVillains) {
        VillainDef* def = kit.villain(v, "Class_Wisp", v);
        const int entries = in.byte() % 3;
        for (int e = 0; e < entries; ++e) {
            const uint8_t b = in.byte();
            // One byte makes both choices and picks the name: 13 has bit 0 set and bit 1 clear,
            // and 13 / 4 = 3, which gives Veraviri_Blast, Spark, P3. No category called "Nowhere"
            // is created here.
            kit.villainPower(def, b & 1 ? "Veraviri_Blast" : "Nowhere", "Spark", b & 2 ? "*" : kPowerNames[b / 4 % 6]);
        }
    }
    kit.finish();
    float strengths[kAttribCount];
    for (float& s : strengths) s = float(in.byte() % 9) * 0.25f;
    char* text = nullptr;
    for (int i = 0; i < powers; ++i) {
        // The multiplication copies the byte into all four bytes of the mask, 0x05 becoming
        // 0x05050505, so one input byte reaches all 32 bits.
        powerInfoSetSectionOpenMask(uint32_t(in.byte()) * 0x01010101u);
        PowerInfoRequest r;
        r.power = list[i];
        r.strengths = in.byte() & 1 ? strengths : nullptr;
        r.infoClass = blaster;
        r.level = in.byte() % 60;
        r.mode = in.byte() % 4;
        r.pvp = in.byte() & 1;
        r.compact = in.byte() & 1;
        powerInfoBuild(&text, r, 300.0f);
        fuzz::check(allFinite(text));
        // The same string is reused, so it is emptied here for the next check to see the table's
        // text alone.
        estrClear(&text);
        powerInfoStatsTableFor(list[i], 0.5f, in.number(), in.number(), &text, false, int(in.byte() % 115) * 4,
                               nullptr, nullptr, blaster, 0);
        fuzz::check(allFinite(text));
    }
    estrDestroy(&text);
    // The mask is set outside the request, so it is put back to keep one input from affecting the
    // next.
    powerInfoSetSectionOpenMask(0);
    return 0;
}
