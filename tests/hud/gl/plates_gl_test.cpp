// Name plates, chat bubbles and reticles drawn on the driver: a targeted hero with health and
// endurance bars, an absorb shield and two chat bubbles over the plate, framed by the target's
// cyan brackets; and a critter two levels above the player that taunts it, with two orange con
// arrows, its bars and the taunter's red brackets.
#include "../../ui/gl/uigl.h"

#include <array>
#include <map>
#include <string>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/targetrel.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "frontend/useroptions.h"
#include "hud/plates.h"
#include "hud/targeting.h"
#include "movement/floaters.h"
#include "support/entity/seqkit.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

namespace {

using namespace uitest;

std::map<int, std::array<float, 4>>& boxes() {
    static std::map<int, std::array<float, 4>> b;
    return b;
}

class PlatesGl : public uigl::GlUi<ArtFixture> {
protected:
    static PlatesGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        char frames[10][64];
        frameTextureNames(kFrameModeNormal, 1, 8, frames);  // the bubbles' rounded frame
        for (int i = 0; i < 8; ++i) art(frames[i], 8, 8);
        art(frames[8], 1, 8);
        art(frames[9], 8, 1);
        for (const char* n : {"targeted_bracket.tga", "targeted_bracket_over.tga", "targeted_bracket_glow.tga",
                              "targeted_bracket_over_glow.tga"})
            art(n, 16, 16);
        art("bar_background.tga", 64, 6);
        art("BAR_HEALTH.tga", 64, 6);
        art("BAR_GRAY.tga", 64, 6);
        art("BAR_ENDURANCE.tga", 64, 6);
        art("Conning_arrow.tga", 10, 10);
        uiArtSetLookup(&paintedArt);

        entResetForTests();
        entInstall();
        optionsResetForTests();
        optionsInit();
        targetResetForTests();
        platesResetForTests();
        floatersResetForTests();
        EntTargetServices t;
        t.cameraMat = [](Mat4 m) { identityMat4(m); };
        t.screenBounds = [](Entity* e, float out[4]) {
            auto found = boxes().find(e->serverId);
            if (found == boxes().end()) return false;
            // The boxes are given as the interface sees them (y down); the extents count y up.
            int w = 0, h = 0;
            windowScreenSize(&w, &h);
            const auto& b = found->second;
            out[0] = b[0];
            out[1] = float(h) - b[3];
            out[2] = b[2];
            out[3] = float(h) - b[1];
            return true;
        };
        t.pointInView = [](const Vec3) { return true; };
        entSvcSetTarget(t);
        boxes().clear();

        me = make(1, kEntKindPlayer, 0, 20, kAllegianceHero);
        entSetOwnPlayer(me);
        me->pchar->attrCur.fPerceptionRadius = 500;  // the others are seen, so selectable
        hero = make(2, kEntKindPlayer, -10, 20, kAllegianceHero);
        std::snprintf(hero->name, sizeof hero->name, "%s", "Roreduzaro");
        hero->pchar->attrMax.fHitPoints = 100;
        hero->pchar->attrCur.fHitPoints = 60;
        hero->pchar->attrMax.fAbsorb = 20;
        hero->pchar->attrMax.fEndurance = 100;
        hero->pchar->attrCur.fEndurance = 50;
        boxes()[2] = {200, 330, 280, 520};
        critter = make(3, kEntKindCritter, 10, 20, kAllegianceVillain);
        std::snprintf(critter->name, sizeof critter->name, "%s", "Umbaresi Brute");
        critter->entFlags |= kEntFlagAlwaysCon;
        critter->pchar->combatLevel = me->pchar->combatLevel + 2;
        critter->pchar->attrMax.fHitPoints = 100;
        critter->pchar->attrCur.fHitPoints = 100;
        critter->pchar->attrMax.fEndurance = 100;
        critter->pchar->attrCur.fEndurance = 100;
        boxes()[3] = {640, 360, 740, 540};
        me->pl->thirdRef = erGetRef(critter);
        targetSetEntity(hero);
        const uint32_t bubble[3] = {0x000000FFu, 0xFFFFFFFFu, 0x203040FFu};
        entAddFloater(2, "Over here", bubble, 1, 300, 0, 1, nullptr);
        entAddFloater(2, "Veraviri waits", bubble, 1, 300, 0, 1, nullptr);
    }
    void TearDown() override {
        if (ready()) {
            floatersResetForTests();
            platesResetForTests();
            targetResetForTests();
            for (Entity* e : {me, hero, critter}) {
                character_Free(e->pchar);
                e->pchar = nullptr;
            }
            entResetForTests();
            enttest::SeqDoubles::dropAll();
            entSvcResetAll();
            optionsResetForTests();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    Entity* make(int serverId, int kind, float x, float z, int allegiance) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->serverId = serverId;
        entFromServerId[serverId] = e;
        if (kind == kEntKindPlayer) entInitPlayerVars(kEntKindPlayer, e);
        const Vec3 pos = {x, 0, z};
        entSetPos(e, pos);
        enttest::SeqDoubles::attach(e);  // a body: plates stand over entities that have one
        e->pchar = character_Alloc();
        e->pchar->entity = e;
        e->pchar->allegiance = allegiance;
        e->pchar->combatLevel = 10;
        e->pchar->attrCur.fHitPoints = 10;
        return e;
    }
    // Flat art: brackets and arrows white (tinted when drawn), the bars in their colours.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "bar_background.tga") current->paint(tex, 0x202020FFu);
        else if (n == "BAR_HEALTH.tga") current->paint(tex, 0xE02020FFu);
        else if (n == "BAR_GRAY.tga") current->paint(tex, 0x888888FFu);
        else if (n == "BAR_ENDURANCE.tga") current->paint(tex, 0x3050FFFFu);
        else current->paint(tex, 0xFFFFFFFFu);
        return tex;
    }

    Entity* me = nullptr;
    Entity* hero = nullptr;
    Entity* critter = nullptr;
    enttest::SeqDoubles seqs;
};
PlatesGl* PlatesGl::current = nullptr;

TEST_F(PlatesGl, PlatesBubblesAndReticlesOverTheView) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    // The first frame pops the new target's reticle; the second draws it at its own size with
    // both bubbles faded in.
    TIMESTEP = 20;
    spriteListReset();
    entOverlaysDraw();
    spriteListReset();
    entOverlaysDraw();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);

    // The target's brackets in the name colour of a friendly hero (cyan), the taunter's red.
    bool cyan = false, red = false, healthRed = false, bubbleWhite = false;
    for (int y = 300; y < 560; ++y)
        for (int x = 150; x < 800; ++x) {
            const uint32_t p = uigl::pixelAt(rgba, x, y);
            cyan |= uigl::nearRgb(p, 0x00EBFF);
            // Red at three quarters over the backdrop.
            red |= (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x30 && (p & 0xFF) < 0x50;
            healthRed |= uigl::nearRgb(p, 0xE02020);
        }
    for (int y = 150; y < 330; ++y)
        for (int x = 150; x < 330; ++x) bubbleWhite |= uigl::nearRgb(uigl::pixelAt(rgba, x, y), 0xFFFFFF);
    EXPECT_TRUE(cyan) << "the target's reticle";
    EXPECT_TRUE(red) << "the taunter's reticle";
    EXPECT_TRUE(healthRed) << "the plates' health bars";
    EXPECT_TRUE(bubbleWhite) << "the chat bubbles";
    EXPECT_TRUE(vtrtest::matchesGolden("hud_plates_bubbles_reticles", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
