// The power customisation preview over invented powers: the target distance, the events of a
// power (activation bits of toggles and wind-ups, hits, modifiers by chance and condition, "pfx"
// names, pets), the gaps limited to 150 frames, the restart 90 frames on and the next cycle, a
// full timeline keeping its end entry, the frame's playing (state bits, held bits, tints), and the
// clear that ends every effect, pet and target on each of its paths. Timelines as text goldens.
#include "powercustfixture.h"

#include "../ui/uifixture.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {

using namespace powercusttest;

const char kBolt[] = "Ember_Blast.Glow.Glow_Bolt";
const char kWard[] = "Ember_Guard.Shell.Shell_Ward";
const char kSwarm[] = "Ember_Guard.Shell.Shell_Swarm";

class PowerCustPreviewTest : public PowerCustFixture {
protected:
    void SetUp() override {
        PowerCustFixture::SetUp();
        cam_ = powerCustPreviewCharacter();
        ASSERT_NE(cam_, nullptr);
        seq_ = std::make_unique<SeqInst>();
        cam_->seq = seq_.get();
        TIMESTEP = 1.0f;
    }
    void TearDown() override {
        powerCustPreviewResetForTests();
        if (cam_) cam_->seq = nullptr;
        PowerCustFixture::TearDown();
    }
    void build(const char* full, const char* token = nullptr, Color c1 = rgba(0, 0, 0, 0), Color c2 = rgba(0, 0, 0, 0)) {
        if (full) {
            powerCust_FillDefaults(me);
            if (entry(full)) give(full, token, c1, c2);
        }
        select(full);
        powerCustRebuildPreview();
    }
    static std::vector<std::string> kinds() {
        std::vector<std::string> out;
        const PowerCustPreview& p = powerCustPreview();
        for (int i = 0; i < p.count; ++i) out.push_back(std::to_string(p.events[i].kind));
        return out;
    }
    static int countKind(int kind) {
        int n = 0;
        const PowerCustPreview& p = powerCustPreview();
        for (int i = 0; i < p.count; ++i) n += p.events[i].kind == kind;
        return n;
    }
    // The timeline's text in lower case (the definitions keep effect names in upper case).
    static std::string lowText() {
        std::string t = powerCustPreviewText();
        for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    }
    static int liveEntities() {
        int n = 0;
        for (int slot = 1; slot < entitiesMax; ++slot) n += entSlotInUse(slot);
        return n;
    }
    bool camBit(int bit) const { return seqGetState(cam_->seq->state, bit); }

    Entity* cam_ = nullptr;
    std::unique_ptr<SeqInst> seq_;
};

TEST_F(PowerCustPreviewTest, TheTargetStandsAtTheRangeWithinTwoAndFifteen) {
    const struct {
        const char* power;
        float distance;
    } cases[] = {
        {kBolt, 15.0f},  // Range 80
        {"Ember_Blast.Glow.Glow_Wave", 2.0f},  // Range 1
        {"Ember_Blast.Glow.Glow_Burst", 7.0f},
        {nullptr, 15.0f},
    };
    for (const auto& c : cases) {
        select(c.power);
        EXPECT_FLOAT_EQ(powerCustPreviewDistance(), c.distance) << (c.power ? c.power : "none");
        if (!c.power) continue;
        powerCustRebuildPreview();
        Entity* target = powerCustPreviewTarget();
        ASSERT_NE(target, nullptr);
        // Half a turn round, in front of the preview character (which stands at the origin).
        EXPECT_NEAR(target->mat[3][2], c.distance, 1e-4) << c.power;
        EXPECT_NEAR(target->mat[2][2], -1.0f, 1e-4);
        EXPECT_STRCASEEQ(entGetCostume(target) ? "shown" : "none", "shown");
    }
    select(nullptr);
    powerCustRebuildPreview();
    EXPECT_EQ(powerCustPreview().count, 1);  // the end entry alone
    EXPECT_EQ(powerCustPreview().events[0].time, kPreviewEndTime);
    EXPECT_EQ(powerCustPreviewTarget(), nullptr);
}

// ActivationBits need a toggle or wind-up bits.
TEST_F(PowerCustPreviewTest, ActivationBitsComeWithAToggleOrAWindUp) {
    const struct {
        const char* power;
        int activationBit;
        bool expected;
    } cases[] = {
        {kWard, 31, true},                           // a toggle without wind-up
        {"Ember_Blast.Glow.Glow_Burst", 41, false},  // a click without wind-up
        {"Ember_Blast.Glow.Glow_Charge", 41, true},  // a click with wind-up
    };
    for (const auto& c : cases) {
        build(c.power);
        bool found = false;
        const PowerCustPreview& p = powerCustPreview();
        for (int i = 0; i < p.count; ++i)
            found = found || (p.events[i].kind == kPreviewBits && p.events[i].time == 0 && p.events[i].bitCount == 1 &&
                              p.events[i].bits[0] == c.activationBit);
        EXPECT_EQ(found, c.expected) << c.power;
    }
}

TEST_F(PowerCustPreviewTest, HitTimesCountInterruptFramesAndFlight) {
    // InterruptTime 2, FramesBeforeHit 5, a delayed hit flying 60 units a second.
    const BasePower* charge = power("Ember_Blast.Glow.Glow_Charge");
    select("Ember_Blast.Glow.Glow_Charge");
    EXPECT_FLOAT_EQ(powerCustHitTime(charge, 0), 65.0f);
    EXPECT_FLOAT_EQ(powerCustHitTime(charge, 20), 75.0f);
    // A theme's block counts: Cinder's 12 frames; Frost's 10 through its own token, and through
    // the alternative Rime.
    const BasePower* bolt = power(kBolt);
    const struct {
        const char* token;
        float frames;
    } cases[] = {{"Cinder", 42}, {"Frost", 40}, {"Rime", 40}, {nullptr, 42}};
    for (const auto& c : cases) {
        give(kBolt, c.token);
        select(kBolt);
        EXPECT_FLOAT_EQ(powerCustHitTime(bolt, 15), c.frames) << (c.token ? c.token : "-");
    }
    give(kBolt, "Nowhere");
    EXPECT_EQ(powerCustFxFor(bolt), nullptr);
    EXPECT_FLOAT_EQ(powerCustHitTime(bolt, 15), 30.0f);
}

// Events 400 frames apart end 150 apart; what follows moves 250 earlier; the restart 90 later.
TEST_F(PowerCustPreviewTest, LongGapsShrinkTo150FramesAndTheRestartFollows90Later) {
    build("Ember_Blast.Glow.Glow_Slow");
    const PowerCustPreview& p = powerCustPreview();
    ASSERT_EQ(p.count, 5);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"2", "2", "2", "4", "0"}));
    EXPECT_FLOAT_EQ(p.events[0].time, 0.0f);    // attack bits
    EXPECT_FLOAT_EQ(p.events[1].time, 150.0f);  // hit bits at 400
    EXPECT_FLOAT_EQ(p.events[2].time, 180.0f);  // the modifier at 430
    EXPECT_FLOAT_EQ(p.events[3].time, 270.0f);  // the restart
    EXPECT_FLOAT_EQ(p.events[4].time, kPreviewEndTime);
}

TEST_F(PowerCustPreviewTest, FourPetsShowThree) {
    const int before = liveEntities();
    build(kSwarm, nullptr);
    const PowerCustPreview& p = powerCustPreview();
    ASSERT_EQ(p.pets.size(), 3u);
    EXPECT_EQ(liveEntities(), before + 4);  // three pets and the target
    const float spots[3][3] = {{0, 0, 10}, {3, 0, 10}, {-2, 0, 11}};
    for (int k = 0; k < 3; ++k) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(p.pets[size_t(k)]->mat[3][a], spots[k][a], 1e-4) << k;
        EXPECT_NE(entGetCostume(p.pets[size_t(k)]), nullptr);
    }
    // Each pet is placed and spawned; its kAuto power plays, its click power does not.
    EXPECT_EQ(countKind(kPreviewPlace), 3);
    EXPECT_EQ(countKind(kPreviewHold), 3);  // Imp_Glow's mode bits
    const std::string text = lowText();
    EXPECT_EQ(text.find("[72]"), std::string::npos);
    EXPECT_NE(text.find("pet2"), std::string::npos);
    powerCustClearPreview();
    EXPECT_EQ(liveEntities(), before);
}

// A pet whose own power summons the same pet again ends: pets' pets are followed two deep.
TEST_F(PowerCustPreviewTest, APetThatSummonsItselfStopsTwoPetsDown) {
    const int before = liveEntities();
    build("Ember_Blast.Glow.Glow_Echo");
    EXPECT_EQ(powerCustPreview().pets.size(), 3u);
    EXPECT_EQ(countKind(kPreviewPlace), 3);
    powerCustClearPreview();
    EXPECT_EQ(liveEntities(), before);
}

TEST_F(PowerCustPreviewTest, APetsLookTakesTheThemesColoursUnlessItMayNotBeTinted) {
    const auto chest = [](const Entity* pet) {
        const Costume* look = entGetCostume(pet);
        for (int i = 0; look && i < eaSize(&look->parts); ++i)
            if (look->parts[i] && look->parts[i]->name && std::string(look->parts[i]->name) == "Chest")
                return look->parts[i];
        return static_cast<CostumePart*>(nullptr);
    };
    build(kSwarm, nullptr, rgba(255, 0, 0), rgba(0, 0, 255));  // the original look: not tinted
    ASSERT_NE(chest(powerCustPreview().pets[0]), nullptr);
    EXPECT_EQ(chest(powerCustPreview().pets[0])->color[0], costumeColor(1, 2, 3));
    build(kSwarm, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    const std::vector<Entity*>& pets = powerCustPreview().pets;
    ASSERT_EQ(pets.size(), 3u);
    EXPECT_EQ(chest(pets[0])->color[0], costumeColor(255, 0, 0));
    EXPECT_EQ(chest(pets[0])->color[1], costumeColor(0, 0, 255));
    EXPECT_EQ(entGetCostume(pets[0])->skinColor, costumeColor(255, 0, 0));
    EXPECT_EQ(chest(pets[1])->color[0], costumeColor(1, 2, 3));  // DoNotTint
    EXPECT_EQ(chest(pets[2])->color[0], costumeColor(255, 0, 0));
    // The NPC definition's own look is untouched.
    EXPECT_EQ(chest(pets[1])->color[1], costumeColor(4, 5, 6));
    // A colour without alpha leaves the look alone.
    build(kSwarm, "Cinder", rgba(255, 0, 0, 0), rgba(0, 0, 255));
    EXPECT_EQ(chest(powerCustPreview().pets[0])->color[0], costumeColor(1, 2, 3));
}

TEST_F(PowerCustPreviewTest, ModifiersPlayByChanceAndConditionAndNamePfxEffects) {
    vtrtest::ErrorCapture errors;
    // Cinder: the modifiers' "pfx" is the theme's first conditional effect; Chance 0.5 is left
    // out; the self modifier's condition asks for Cinder.
    build(kBolt, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    std::string text = lowText();
    EXPECT_NE(text.find("fx/cinder/burn.fx @ target -> caster"), std::string::npos) << text;
    EXPECT_EQ(text.find("burn3"), std::string::npos) << text;
    EXPECT_NE(text.find("fx/glow/smoulder.fx @ caster -> caster"), std::string::npos) << text;
    EXPECT_NE(text.find("translucency"), std::string::npos);
    // Frost has no conditional effects: "pfx" names nothing; the condition fails.
    build(kBolt, "Frost", rgba(200, 40, 0), rgba(0, 0, 0));
    text = lowText();
    EXPECT_EQ(text.find("burn"), std::string::npos) << text;
    EXPECT_EQ(text.find("smoulder"), std::string::npos) << text;
    // A token no theme knows: no block for "pfx", reported with the power's name.
    build(kBolt, "Nowhere");
    EXPECT_TRUE(errors.saw("Missing custom PFX config for power: Ember_Blast.Glow.Glow_Bolt"));
}

TEST_F(PowerCustPreviewTest, PfxNamesPickTheBlocksNumberedEffects) {
    // Chance 0.6 passes; the second modifier's "PFX3" only with a chance above 0.5.
    BasePower* bolt = const_cast<BasePower*>(power(kBolt));
    bolt->ppTemplates[2]->fChance = 0.51f;
    const struct {
        const char* name;
        const char* effect;
    } cases[] = {
        {"pfx", "fx/cinder/burn.fx"},
        {"PFX1", "fx/cinder/burn.fx"},
        {"pfx3", "fx/cinder/burn3.fx"},
        {"fx/own/name.fx", "fx/own/name.fx"},
    };
    for (const auto& c : cases) {
        const char* saved = bolt->ppTemplates[2]->pchConditionalFX;
        bolt->ppTemplates[2]->pchConditionalFX = c.name;
        bolt->ppTemplates[1]->fChance = 0;  // only the case's modifier
        build(kBolt, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
        EXPECT_NE(lowText().find(std::string(c.effect) + " @ target"), std::string::npos) << c.name;
        bolt->ppTemplates[2]->pchConditionalFX = saved;
        bolt->ppTemplates[1]->fChance = 0.6f;
    }
    bolt->ppTemplates[2]->fChance = 0.5f;
}

// A power that needs more than 99 events keeps its first 99 and the end entry.
TEST_F(PowerCustPreviewTest, AFullTimelineDropsLaterEventsAndKeepsItsEnd) {
    build("Ember_Blast.Glow.Glow_Flood");
    const PowerCustPreview& p = powerCustPreview();
    EXPECT_EQ(p.count, kPreviewSlots);
    EXPECT_EQ(p.events[kPreviewSlots - 1].kind, kPreviewEnd);
    EXPECT_EQ(p.events[kPreviewSlots - 1].time, kPreviewEndTime);
    EXPECT_GT(p.dropped, 0);
    EXPECT_EQ(countKind(kPreviewRestart), 0);  // the restart found no room either
    for (int i = 1; i < p.count; ++i) EXPECT_LE(p.events[i - 1].time, p.events[i].time);
}

TEST_F(PowerCustPreviewTest, PlayingSetsBitsHoldsThemAndRestartsFromZero) {
    build(kWard, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    // Mode bits 32 held, the theme's activation bits 33 at 0, the restart at 90.
    powerCustPreviewTick();
    EXPECT_TRUE(camBit(33));
    EXPECT_TRUE(camBit(54));  // nothing had fired when the frame began
    powerCustPreviewTick();
    EXPECT_FALSE(camBit(33));  // once
    EXPECT_TRUE(camBit(32));   // held
    EXPECT_FALSE(camBit(54));
    for (int i = 0; i < 88; ++i) powerCustPreviewTick();
    EXPECT_FALSE(powerCustPreview().restart);
    powerCustPreviewTick();  // the restart at 90
    EXPECT_TRUE(powerCustPreview().restart);
    powerCustPreviewTick();  // rebuilt and played from 0 again
    EXPECT_TRUE(camBit(33));
    EXPECT_FALSE(powerCustPreview().restart);
    EXPECT_FLOAT_EQ(powerCustPreview().time, 1.0f);
    EXPECT_EQ(powerCustPreview().held.size(), 1u);  // the old cycle's hold went with the clear
}

TEST_F(PowerCustPreviewTest, WindUpBitsAreHeldUntilTheirRelease) {
    build("Ember_Blast.Glow.Glow_Charge");
    for (int i = 0; i < 30; ++i) powerCustPreviewTick();
    EXPECT_TRUE(camBit(40));
    for (int i = 0; i < 31; ++i) powerCustPreviewTick();
    EXPECT_TRUE(camBit(40));  // still held in the frame of its release at 60
    powerCustPreviewTick();
    EXPECT_FALSE(camBit(40));
    ASSERT_EQ(powerCustPreview().held.size(), 1u);
    EXPECT_FALSE(powerCustPreview().held[0].active);
}

TEST_F(PowerCustPreviewTest, WithoutAPowerToPlayThePreviewRests) {
    select(nullptr);
    powerCustPreviewTick();
    EXPECT_TRUE(camBit(11));
    EXPECT_TRUE(camBit(47));
    build(kBolt, "Nowhere");  // a theme that cannot be found plays nothing
    powerCustPreviewTick();
    EXPECT_TRUE(camBit(11));
    EXPECT_TRUE(camBit(47));
    EXPECT_EQ(fxStarted().size(), 0u);
}

TEST_F(PowerCustPreviewTest, EffectsAreTintedByTheThemeOrThePowersOwnTints) {
    build(kBolt, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    for (int i = 0; i < 60 && fxStarted().empty(); ++i) powerCustPreviewTick();
    ASSERT_FALSE(fxStarted().empty());
    FxRecord themed = fxStarted().front();
    EXPECT_STRCASEEQ(themed.name.c_str(), "fx/cinder/bolt_attack.fx");
    EXPECT_EQ(themed.keyCount, 2);
    EXPECT_EQ(themed.tintCount, 2);
    EXPECT_EQ(colorText(themed.tints[0]), "255 0 0 255");
    EXPECT_EQ(colorText(themed.tints[1]), "0 0 255 255");
    fxStarted().clear();
    build(kBolt, nullptr);
    for (int i = 0; i < 60 && fxStarted().empty(); ++i) powerCustPreviewTick();
    ASSERT_FALSE(fxStarted().empty());
    EXPECT_STRCASEEQ(fxStarted().front().name.c_str(), "fx/glow/bolt_attack.fx");
    EXPECT_EQ(colorText(fxStarted().front().tints[0]), "200 100 50 255");
    EXPECT_EQ(colorText(fxStarted().front().tints[1]), "10 20 30 255");
}

// Every clear path ends what the timeline made: the screens' clear, a rebuild, a restart and
// the entity code freeing every entity through its screen services.
TEST_F(PowerCustPreviewTest, EveryClearEndsEffectsPetsAndTargetAndRestoresTheCharacter) {
    const int before = liveEntities();
    Costume* own = entGetCostume(cam_);
    const auto run = [&] {
        build(kSwarm);
        for (int i = 0; i < 20; ++i) powerCustPreviewTick();
        EXPECT_NE(entGetCostume(cam_), own);  // Ash_Shape worn for the preview from frame 15
        EXPECT_FALSE(fxStarted().empty());
    };
    const auto ended = [&](const char* path) {
        EXPECT_EQ(fxEnded().size(), fxStarted().size()) << path;
        EXPECT_EQ(entGetCostume(cam_), own) << path;
        EXPECT_FLOAT_EQ(cam_->alpha, 1.0f) << path;
        fxStarted().clear();
        fxEnded().clear();
    };
    run();
    powerCustClearPreview();
    ended("clear");
    EXPECT_EQ(liveEntities(), before);
    EXPECT_EQ(powerCustPreview().count, 1);

    run();
    powerCustRebuildPreview();
    EXPECT_EQ(fxEnded().size(), fxStarted().size());
    EXPECT_EQ(liveEntities(), before + 4);
    powerCustClearPreview();
    ended("rebuild");

    // Translucency is undone too.
    build(kBolt, "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    for (int i = 0; i < 60; ++i) powerCustPreviewTick();
    powerCustClearPreview();
    EXPECT_FLOAT_EQ(cam_->alpha, 1.0f);
    fxStarted().clear();
    fxEnded().clear();
}

TEST_F(PowerCustPreviewTest, FreeingEveryEntityClearsThePreviewThroughTheEntityCode) {
    EntScreenServices screens = entSvcScreens();
    screens.powerCustClearPreview = &powerCustClearPreview;
    entSvcSetScreens(screens);
    build(kSwarm);
    powerCustPreviewTick();
    ASSERT_EQ(powerCustPreview().pets.size(), 3u);
    ASSERT_NE(powerCustPreviewTarget(), nullptr);
    // Every entity goes, the preview's first.
    cam_->seq = nullptr;
    cam_ = nullptr;
    playerClearCamEnt();
    me->pl->costumes[0] = nullptr;
    editorkit::dropEditedCostume(player_);
    me->powerCust = nullptr;
    entSetOwnPlayer(nullptr);
    entClientFreeAll();
    EXPECT_EQ(powerCustPreviewTarget(), nullptr);
    EXPECT_TRUE(powerCustPreview().pets.empty());
    EXPECT_EQ(fxEnded().size(), fxStarted().size());
    EXPECT_EQ(liveEntities(), 0);
    // A player again for the fixture to put away.
    player_ = editorkit::newEditedPlayer();
    me = player_.me;
    costume = player_.costume;
    me->pl->costumes[0] = costume;
    savedList_ = me->powerCust;
    me->powerCust = list_;
}

TEST_F(PowerCustPreviewTest, TimelinesMatchTheirTextGoldens) {
    const struct {
        const char* power;
        const char* token;
        const char* golden;
    } cases[] = {
        {kBolt, "Cinder", "charcreate/powercust_preview_bolt_cinder.txt"},
        {kWard, nullptr, "charcreate/powercust_preview_ward.txt"},
        {kSwarm, nullptr, "charcreate/powercust_preview_swarm.txt"},
        {"Ember_Blast.Glow.Glow_Charge", nullptr, "charcreate/powercust_preview_charge.txt"},
    };
    for (const auto& c : cases) {
        build(c.power, c.token, rgba(255, 0, 0), rgba(0, 0, 255));
        uitest::matchGolden(powerCustPreviewText(), c.golden);
    }
}

TEST_F(PowerCustPreviewTest, TheAnimationDebugSwitchKeepsFiveStateTexts) {
    g_gameVars.debugPowerCustAnim = 1;
    build(kWard);
    for (int i = 0; i < 3; ++i) powerCustPreviewTick();
    select(nullptr);
    powerCustPreviewTick();
    EXPECT_GE(powerCustPreview().stateHistory.size(), 2u);
    EXPECT_LE(powerCustPreview().stateHistory.size(), 5u);
    g_gameVars.debugPowerCustAnim = 0;
}

}  // namespace
