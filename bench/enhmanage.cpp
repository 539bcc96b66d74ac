// Headless frames of the enhancement management screen: three sets of six powers with six
// slotted enhancements each (108 rings, 18 name bars, three column buttons and scroll bars), the
// inventory strip's ten slots and page tabs, the trash can and the exit button; CPU time per
// frame at the median and the 99th percentile over 1000 frames, and the heap allocations a frame
// makes. Beside it Dear ImGui drawing as many widgets (a button per power, an image button per
// ring, the tab bar, ten inventory images) in three windows and a strip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "allocount.h"
#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/econhooks.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "character/charlinks.h"
#include "imguibench.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "uibench.h"

namespace {

constexpr int kSets = 3, kPowers = 6, kSlots = 6, kInventory = 10;
// Each power counts as itself plus its six slots: 3 * 6 * 7 = 126, then 10 inventory slots and 8
// more make 144. The number only scales the items rate, so both benchmarks must draw about that
// many for their rates to compare.
constexpr int kWidgets = kSets * kPowers * (1 + kSlots) + kInventory + 3 + 3 + 2;
constexpr int kFrames = 1000;

// One character with everything its screen needs. The definitions are members because the
// character, its sets and its powers keep raw pointers to them, and a global list points at
// origin; a Player must therefore neither move nor be destroyed while frames are drawn.
struct Player {
    CharacterOrigin origin{};
    PowerCategory cats[kSets]{};
    CharacterClass cls{};
    BasePowerSet hidden{}, sets[kSets]{};
    BasePower powers[kSets][kPowers]{}, enh{};
    // Owns the text behind the pchName pointers of the powers.
    std::vector<std::string> names;
    Character c{};
    Entity* me = nullptr;

    Player() {
        origin.pchName = "Science";
        eaPush(&g_CharacterOrigins.ppOrigins, &origin);
        c.origin = &origin;
        c.characterClass = &cls;
        c.level = 29;
        c.boostInventorySize = 25;
        cls.pcat[kClassCategory_Primary] = &cats[0];
        cls.pcat[kClassCategory_Secondary] = &cats[1];
        enh.pchName = enh.pchFullName = "Veraviri_Dmg";
        enh.iMaxSlotLevel = 49;
        enh.bBoostCombinable = 1;
        eaiPush(&enh.pBoostsAllowed, 0);
        // Needed for correctness, not speed: the definitions keep c_str() pointers, and if the
        // vector reallocated, its strings would move and those pointers could dangle. The 18 names
        // fit exactly.
        names.reserve(kSets * kPowers);
        // A set without the bShowInManage flag takes index 0, so the three visible sets sit at 1
        // to 3.
        PowerSet* first = powerset_Create(&hidden);
        first->pOwner = &c;
        eaPush(&c.powerSets, first);
        for (int s = 0; s < kSets; ++s) {
            sets[s].pchName = sets[s].pchDisplayName = "VeraviriSet";
            sets[s].pcatParent = &cats[s];
            sets[s].bShowInManage = 1;
            PowerSet* set = powerset_Create(&sets[s]);
            set->pOwner = &c;
            // Read before the push, so it equals the position the set is about to take: 1 for s =
            // 0.
            set->iIndex = eaSize(&c.powerSets);
            eaPush(&c.powerSets, set);
            for (int p = 0; p < kPowers; ++p) {
                names.push_back("VeraviriPower" + std::to_string(s * kPowers + p));
                BasePower& def = powers[s][p];
                def.pchName = def.pchFullName = def.pchDisplayName = names.back().c_str();
                def.bShowInManage = 1;
                Power* power = power_Create(&def);
                power->pOwnerSet = set;
                power->iIndex = p;
                eaPush(&set->ppPowerList, power);
                // The slots of a power differ in their index, 0 to 5, and in the value 20 + k, 20
                // to 25.
                for (int k = 0; k < kSlots; ++k)
                    eaPush(&power->ppSlots, boost_Create(&enh, k, power, 20 + k, 0, nullptr, 0, nullptr, 0));
            }
        }
        // Inventory pieces belong to no power, hence the null. Only the first 10 entries are
        // filled although the inventory size is set to 25.
        for (int k = 0; k < kInventory; ++k)
            c.boosts[k] = boost_Create(&enh, k, nullptr, 10 + k, 0, nullptr, 0, nullptr, 0);
        // Clears the entity table first, so the entity made next is the only one in it.
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        me->pchar = &c;
        entSetOwnPlayer(me);
        CharEntityLinks links;
        // The screen reaches the character through this link, which answers null for a null
        // entity.
        links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
        charSetEntityLinks(links);
        uiArtSetLookup(&uibench::flatArt);
        EconomyHooks hooks;
        hooks.drawEnhancement = &drawEnhancement;
        hooks.atlasTexture = &uibench::flatArt;
        economySetHooks(hooks);
        defaultFont = titleFont = bodyFont = *uibench::monoFont();
        manageResetForTests();
        // A fixed step, so what a frame animates does not depend on how fast the frames run.
        TIMESTEP = 1;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The timed loop of 1000 frames a repetition: the per-frame median and 99th percentile, and the
// allocations a frame makes.
template <typename Frame>
void frames(benchmark::State& state, Frame frame) {
    // Warm-up frames, run before the allocation counter is read, so that buffers built on first
    // use are not charged to the measured frames.
    for (int i = 0; i < 20; ++i) frame();
    std::vector<double> micros;
    // Reserved before the counter is read, and clear() keeps the capacity, so storing the samples
    // adds no allocations to the count.
    micros.reserve(kFrames);
    const uint64_t before = allocount::now();
    uint64_t made = 0;
    for (auto _ : state) {
        // The percentiles therefore describe the last pass only, while the allocation count runs
        // over all passes.
        micros.clear();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        // The difference is taken from the one reading before the loop, so it is cumulative: after
        // three passes it covers 3000 frames, which is what the division below uses.
        made = allocount::now() - before;
    }
    state.counters["p50_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["allocs/frame"] = double(made) / double(std::max<int64_t>(1, state.iterations() * kFrames));
    state.SetItemsProcessed(state.iterations() * kFrames * kWidgets);
}

void BM_ManageFrame(benchmark::State& state) {
    // Static, because the constructor pushes into a global list and installs hooks: a repeated
    // call of this function reuses the same player.
    static Player player;
    frames(state, [] {
        combineSpecMenu();
        // Nothing draws the sprites here, so the list is emptied after each frame to keep it from
        // growing with the frame count.
        spriteListReset();
    });
}
BENCHMARK(BM_ManageFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImGuiManageFrame(benchmark::State& state) {
    imguibench::start(1024, 768);
    // A dummy texture id. No renderer runs, so it is only copied into the draw commands.
    const ImTextureID art = reinterpret_cast<ImTextureID>(intptr_t(1));
    std::vector<std::string> labels;
    for (int i = 0; i < kSets * kPowers; ++i) labels.push_back("VeraviriPower" + std::to_string(i));
    frames(state, [&] {
        ImGui::NewFrame();
        for (int s = 0; s < kSets; ++s) {
            ImGui::SetNextWindowPos(ImVec2(16 + 336 * float(s), 38));
            ImGui::SetNextWindowSize(ImVec2(320, 617));
            ImGui::Begin(("Column" + std::to_string(s)).c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
            benchmark::DoNotOptimize(ImGui::Button("ShowCombatNumbersHere"));
            for (int p = 0; p < kPowers; ++p) {
                benchmark::DoNotOptimize(ImGui::Button(labels[size_t(s * kPowers + p)].c_str(), ImVec2(240, 20)));
                for (int k = 0; k < kSlots; ++k) {
                    if (k) ImGui::SameLine();
                    // The buttons of a window share one texture, so they need an id of their own
                    // to count as separate widgets. p * 6 + k is unique within a column: power 2,
                    // slot 3 gives 15, and the range is 0 to 35.
                    ImGui::PushID(p * kSlots + k);
                    benchmark::DoNotOptimize(ImGui::ImageButton(art, ImVec2(18, 18)));
                    ImGui::PopID();
                }
            }
            ImGui::End();
        }
        ImGui::SetNextWindowPos(ImVec2(240, 660));
        ImGui::SetNextWindowSize(ImVec2(543, 90));
        ImGui::Begin("Strip", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::BeginTabBar("Pages")) {
            for (const char* page : {"1", "2", "3"})
                if (ImGui::BeginTabItem(page)) ImGui::EndTabItem();
            // EndTabBar may only follow a BeginTabBar that returned true, whereas End above and
            // below is called whatever Begin returned.
            ImGui::EndTabBar();
        }
        for (int k = 0; k < kInventory; ++k) {
            if (k) ImGui::SameLine();
            ImGui::Image(art, ImVec2(25, 25));
            benchmark::DoNotOptimize(ImGui::IsItemHovered());
        }
        benchmark::DoNotOptimize(ImGui::Button("Trash"));
        benchmark::DoNotOptimize(ImGui::Button("ExitString"));
        ImGui::End();
        // Closes the frame and builds the vertex lists, so the measurement includes that work;
        // GetDrawData is valid only after it.
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    });
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiManageFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
