// The largest power's text built whole: an invented power with a modifier on each of the twenty
// damage and defence types, damage over time, conditional and mode modifiers, two granted powers
// and a pseudo-pet with their sections open, at both display modes. Beside {fmt} writing the
// same number of table cells and sentences into one growing buffer, and the panel's frame when
// nothing changed (no rebuild: what every frame but the first costs).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstring>
#include <string>

#include "character/attribdesc.h"
#include "core/estring.h"
#include "hud/powerinfo.h"
#include "hud/powerinfopanel.h"
#include "hud/powerkit.h"
#include "hud/powerrules.h"

namespace {

using powerkit::kDef;
using powerkit::kDmg;

struct Largest {
    powerkit::PowerKit kit;
    BasePower* power = nullptr;
    CharacterClass* blaster = nullptr;
    float strengths[kAttribCount] = {};
    Largest() {
        attribdesc_InitNames();
        PowerCategory* cat = kit.category("Veraviri_Blast");
        BasePowerSet* set = kit.set(cat, "Spark");
        blaster = kit.playerClass("Veraviri_Blaster", {10.0f, 20.0f, 30.0f});
        kit.playerClass("Class_Wisp", {4.0f}, true);
        power = kit.power(set, "Veraviri_Storm");
        power->fRechargeTime = 90;
        power->fTimeToActivate = 2.5f;
        power->fEnduranceCost = 18;
        power->fAccuracy = 1.2f;
        power->fRange = 80;
        power->fRadius = 25;
        power->eEffectArea = kEffectArea_Sphere;
        power->iMaxTargetsHit = 16;
        for (int i = 0; i < 20; ++i) {
            AttribModTemplate* d = kit.mod(power, kDmg(i), kModAspect_Absolute, -0.5f - 0.1f * float(i));
            d->fDuration = float(i % 4) * 2;
            d->fPeriod = 1;
            d->fChance = 0.8f;
            d->bCancelOnMiss = i % 2;
            kit.mod(power, kDef(i), kModAspect_Current, 0.05f);
        }
        AttribModTemplate* crit = kit.mod(power, kDmg(3), kModAspect_Absolute, -2.0f);
        powerkit::PowerKit::need(crit, {"kMeter", "source>", "0", ">"});
        kit.mod(power, kDmg(4), kModAspect_Absolute, -1.0f)->pchName = "FireDamageDoT";
        for (const char* granted : {"Veraviri_Spark", "Veraviri_Flare"}) {
            BasePower* g = kit.power(set, granted);
            g->fRechargeTime = 4;
            for (int i = 0; i < 6; ++i) kit.mod(g, kDmg(i), kModAspect_Absolute, -0.25f);
            AttribModTemplate* grant = kit.mod(power, kSpecialAttrib_GrantPower);
            grant->pchReward = granted == std::string("Veraviri_Spark") ? "Veraviri_Blast.Spark.Veraviri_Spark"
                                                                         : "Veraviri_Blast.Spark.Veraviri_Flare";
        }
        BasePower* zap = kit.power(set, "Veraviri_Zap", kPowerType_Auto);
        zap->fActivatePeriod = 2;
        kit.mod(zap, kDmg(1), kModAspect_Absolute, -0.75f);
        VillainDef* wisp = kit.villain("Veraviri_Wisp", "Class_Wisp", "Wisp");
        kit.villainPower(wisp, "Veraviri_Blast", "Spark", "Veraviri_Zap");
        AttribModTemplate* summon = kit.mod(power, kSpecialAttrib_EntCreate);
        summon->pchEntityDef = "Veraviri_Wisp";
        summon->fDuration = 30;
        kit.finish();
        for (float& s : strengths) s = 0.33f;
    }
    PowerInfoRequest request() const {
        PowerInfoRequest r;
        r.power = power;
        r.strengths = strengths;
        r.infoClass = blaster;
        r.level = 49;
        r.mode = kPowerInfoMode_Both;
        return r;
    }
};

Largest& largest() {
    static Largest l;
    return l;
}

int count(const char* text, const char* what) {
    int n = 0;
    for (const char* p = text; (p = std::strstr(p, what)); p += std::strlen(what)) ++n;
    return n;
}

void BM_PowerTextLargest(benchmark::State& state) {
    Largest& l = largest();
    powerInfoSetSectionOpenMask(0xffffffffu);
    char* text = nullptr;
    const PowerInfoRequest r = l.request();
    for (auto _ : state) {
        powerInfoBuild(&text, r, 460.0f);
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(estrLength(&text));
    state.counters["cells"] = double(count(text, "<td"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(estrLength(&text)));
    estrDestroy(&text);
    powerInfoSetSectionOpenMask(0);
}
BENCHMARK(BM_PowerTextLargest)->Unit(benchmark::kMicrosecond);

// {fmt}: the same number of cells (a value cell each, "%.2f" and "%s" alternating) and of
// literal sentence text, to the same length.
void BM_FmtSameCells(benchmark::State& state) {
    Largest& l = largest();
    powerInfoSetSectionOpenMask(0xffffffffu);
    char* text = nullptr;
    powerInfoBuild(&text, l.request(), 460.0f);
    const int cells = count(text, "<td");
    const size_t length = estrLength(&text);
    estrDestroy(&text);
    powerInfoSetSectionOpenMask(0);
    const std::string sentence = "<br><color #aaaa88>0.80 ticks of 1.25 Fire damage over 6.00s on the target";
    for (auto _ : state) {
        fmt::memory_buffer out;
        for (int i = 0; i < cells; ++i) {
            if (i % 2) fmt::format_to(std::back_inserter(out), "<td border=0><color #ff4b4b>{:.2f} ({:.2f})</td>", 1.5f * float(i), 1.1f * float(i));
            else fmt::format_to(std::back_inserter(out), "<td border=0><color #ffffff>{}</td>", "12.50s");
        }
        while (out.size() < length) out.append(sentence);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}
BENCHMARK(BM_FmtSameCells)->Unit(benchmark::kMicrosecond);

// The panel's frame with nothing changed: the text is kept, only the decision runs.
void BM_PowerPanelUnchanged(benchmark::State& state) {
    Largest& l = largest();
    powerInfoPanelResetForTests();
    powerInfoSetClassDef(l.blaster);
    powerInfoBuildText(0, 0, 10, 460, 520, l.power, nullptr, 0, 0, false);
    const int before = powerInfoPanelState().builds;
    for (auto _ : state) powerInfoBuildText(0, 0, 10, 460, 520, l.power, nullptr, 0, 0, false);
    state.counters["rebuilds"] = double(powerInfoPanelState().builds - before);
    powerInfoPanelResetForTests();
}
BENCHMARK(BM_PowerPanelUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
