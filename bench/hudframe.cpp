// A headless frame of the HUD as far as it is drawn: the overlays' 300 name plates, the status
// window with the player's 50 buffs, 8 team-mates (name, health and endurance bars, 25 buffs
// each) and the 25 pets of the pet list (name, health bar, 10 buffs each): 500 buffs in all.
// Beside Dear ImGui drawing the same texts and rectangles on its foreground list and the same
// widgets (texts, progress bars, images with their hover test) in three windows.
#include "character/powerdefs.h"
#include "entity/enttext.h"
#include "hud/buffs.h"
#include "hud/pets.h"
#include "hud/statuswindow.h"
#include "hudbench.h"
#include "imguibench.h"
#include "movement/player.h"
#include "ui/uiwindows.h"

#include <memory>

namespace {

using hudbench::kFirstPlayer;
using hudbench::kPlayers;

// Mates get server ids 2 to 9, so they are also among the 300 players with name plates.
constexpr int kMates = 8, kMateBuffs = 25;
// Pet ids start far above the last player, whose id is 301. That keeps the two ranges apart and
// lets one threshold tell pets from players.
constexpr int kPets = kPetListMax, kPetBuffs = 10, kFirstPet = 1000;
constexpr int kOwnBuffs = kBuffsDrawn;
constexpr int kBuffs = kOwnBuffs + kMates * kMateBuffs + kPets * kPetBuffs;
// 8 * 25 for the mates and 25 * 10 for the pets make 450, which leaves 50 for the player. A change
// to either limit taken from the HUD stops the build here.
static_assert(kBuffs == 500);
// 300 + 500 + 8 + 25 = 833 items a frame. Both benchmarks report this figure, so their item rates
// compare directly.
constexpr int kWidgets = kPlayers + kBuffs + kMates + kPets;

// The definitions hold raw pointers into names and to set, so a Powers must stay where it was
// built and outlive every buff given from it.
struct Powers {
    BasePowerSet set{};
    std::vector<std::unique_ptr<BasePower>> defs;
    std::vector<std::string> names;
    Powers() {
        set.pchName = "Veraviri_Set";
        names.reserve(kOwnBuffs);
        for (int i = 0; i < kOwnBuffs; ++i) names.push_back("Veraviri_Buff_" + std::to_string(i));
        // Pointers are taken only once names is complete, because a growing vector could move its
        // strings and leave c_str() dangling.
        for (const std::string& n : names) {
            auto p = std::make_unique<BasePower>();
            p->pchName = p->pchDisplayName = p->pchIconName = n.c_str();
            p->pchFullName = "Veraviri.Set.Buff";
            p->psetParent = &set;
            defs.push_back(std::move(p));
        }
    }
};

// Ids run from 1 to count on each entity, and entities share the definitions. count may not exceed
// kOwnBuffs, the size of defs.
void giveBuffs(Entity* e, const Powers& powers, int count) {
    for (int i = 0; i < count; ++i) buffAddOrUpdate(i + 1, e, powers.defs[size_t(i)].get(), 0, nullptr, nullptr, 0);
}

// A team-mate's or pet's row: what the status and buff code draws of it (name, health and for
// team-mates endurance, the buff row of its window).
void drawMemberRow(int window, Entity* e, const char* name, float x, float y, float barWidth, float height) {
    fontSet(&defaultFont);
    fontColor(0xFFFFFFFFu, 0xFFFFFFFFu);
    printTextEx(x, y, 50, 1, 1, kPrintRaw, "%s", name);
    const CharacterAttributes& cur = e->pchar->attrCur;
    const CharacterAttributes& max = e->pchar->attrMax;
    drawStatusBar(kStatusBarHealth, x, y + 4, 50, barWidth, cur.fHitPoints, max.fHitPoints, 1, 0xFFFFFFFFu,
                  healthBarColor(statusFraction(cur.fHitPoints, max.fHitPoints)));
    if (window == 1)
        drawStatusBar(kStatusBarEndurance, x, y + 14, 50, barWidth, cur.fEndurance, max.fEndurance, 1, 0xFFFFFFFFu,
                      enduranceBarColor(statusFraction(cur.fEndurance, max.fEndurance)));
    UIBox anchor{x, y, 300, height};
    drawBuffRow(window, e, x + barWidth + 10, y, 50, window == 1 ? 300 : 200, 1, window == 1 ? 1 : 0, &anchor);
}

// Rows are 40 apart from y 200, so the eighth starts at 480.
void drawMates() {
    for (int i = 0; i < kMates; ++i) {
        Entity* e = entFromServerId[kFirstPlayer + i];
        drawMemberRow(1, e, e->name, 10, 200 + float(i) * 40, 120, 40);
    }
}

void drawPets() {
    for (int i = 0; i < petListCount(); ++i) {
        const PetEntry* p = petListEntry(i);
        // The list holds references, so a pet whose reference no longer resolves is passed over.
        if (Entity* e = erGetEnt(p->entity)) drawMemberRow(2, e, p->displayName, 700, 40 + float(i) * 24, 100, 24);
    }
}

void BM_HudFrame(benchmark::State& state) {
    const Powers powers;
    // screenBounds answers false for ids from 1000 up, so the pets add no plates and the overlays
    // keep to the 300 players.
    hudbench::offScreenFrom = kFirstPet;
    Entity* me = hudbench::overlaysScene();
    playerSetEnt(me);
    statusWindowResetForTests();
    buffsResetForTests();
    statusSetBuffRows(&drawStatusBuffs);
    windowSetMode(kWdwStatus, kWdwOpen);
    giveBuffs(me, powers, kOwnBuffs);
    for (int i = 0; i < kMates; ++i) giveBuffs(entFromServerId[kFirstPlayer + i], powers, kMateBuffs);
    petsResetForTests();
    for (int i = 0; i < kPets; ++i) {
        Entity* e = hudbench::player(kFirstPet + i, 0, 0);
        e->erOwner = e->erCreator = erGetRef(me);
        e->entFlags |= kEntFlagPet1;
        entTextSet(&e->petName, "Veraviri Drone");
        giveBuffs(e, powers, kPetBuffs);
        petListAdd(kFirstPet + i);
    }
    // The error stops the timed loop from iterating, but the settling frames and the cleanup below
    // still run.
    if (petListCount() != kPets) state.SkipWithError("the pet list did not take the pets");
    int sprites = 0;
    hudbench::run(
        state,
        [&] {
            entOverlaysDraw();
            statusWindow();
            drawMates();
            drawPets();
            // The count is read before the list is emptied, and the last frame's value is
            // reported. Without the reset, sprites would pile up from frame to frame.
            sprites = spriteListCount();
            spriteListReset();
        },
        kWidgets);
    state.counters["sprites"] = sprites;
    // Buffs are freed while the entity table still lists their owners and powers is still alive;
    // overlaysSceneReset comes last.
    for (int slot = 1; slot < entitiesMax; ++slot)
        if (entities[slot]) buffFreeAll(entities[slot]);
    petsResetForTests();
    buffsResetForTests();
    statusWindowResetForTests();
    playerSetEnt(nullptr);
    hudbench::overlaysSceneReset();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// A row of buff icons, each with the hover test that stands for the tooltip area.
void imguiBuffs(int count, float size, float width) {
    const ImTextureID art = reinterpret_cast<ImTextureID>(intptr_t(1));
    // Each icon takes its size plus a gap of 2: the player's 300 / 24 gives 12 a row, so 50 buffs
    // fill four rows and put 2 on a fifth. width must be at least size + 2, or the remainder below
    // divides by zero.
    const int perRow = int(width / (size + 2));
    for (int i = 0; i < count; ++i) {
        // Every icon but the first of a row is kept on the line of the one before it.
        if (i % perRow) ImGui::SameLine(0, 2);
        ImGui::Image(art, ImVec2(size, size));
        benchmark::DoNotOptimize(ImGui::IsItemHovered());
    }
}

// One row a member: the name, its bars and its buffs.
template <typename Names>
void imguiRows(const Names& names, int bars, float barWidth, int buffs, float size, float width) {
    for (const std::string& name : names) {
        ImGui::TextUnformatted(name.c_str());
        // The empty overlay text suppresses the percentage ImGui would otherwise print on the bar;
        // 0.7 matches the 70 of 100 points the scene's characters have.
        for (int b = 0; b < bars; ++b) ImGui::ProgressBar(0.7f, ImVec2(barWidth, 8), "");
        imguiBuffs(buffs, size, width);
    }
}

void BM_ImGuiHudFrame(benchmark::State& state) {
    imguibench::start(1024, 768);
    const std::vector<std::string> plates = hudbench::plateNames();
    std::vector<std::string> mates, pets;
    for (int i = 0; i < kMates; ++i) mates.push_back("Veraviri " + std::to_string(kFirstPlayer + i));
    for (int i = 0; i < kPets; ++i) pets.push_back("Veraviri Drone " + std::to_string(i + 1));
    // Leaves the window open, so each call must be paired with an ImGui::End().
    auto window = [](const char* title, float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin(title, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    };
    hudbench::run(
        state,
        [&] {
            // The foreground list and the windows can only be filled between NewFrame and Render.
            ImGui::NewFrame();
            hudbench::imguiOverlays(plates);
            const std::string own[] = {"Veraviri 1"};
            window("Status", 0, 0, 320, 160);
            imguiRows(own, 2, 240, kOwnBuffs, 22, 300);
            ImGui::End();
            window("Team", 0, 190, 460, 340);
            imguiRows(mates, 2, 120, kMateBuffs, 16, 440);
            ImGui::End();
            window("Pets", 690, 30, 330, 700);
            imguiRows(pets, 1, 100, kPetBuffs, 16, 300);
            ImGui::End();
            // Render closes the frame and builds the draw data; reading the vertex total keeps
            // that result in use.
            ImGui::Render();
            benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        },
        kWidgets);
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
