// A base build makes the lighting of the entities around it stale: their light records are lit
// again, and the effects on their sequencers drop the colours they cached.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "anim/seqinst.h"
#include "basekit.h"
#include "bases/basegroup.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "fx/fxdata.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "graphics/lighting.h"
#include "support/world/worldkit.h"

namespace {

// Puts one entity in slot 1 of the global entity table, builds a base's world groups and checks
// what the build did to that entity's light record, sequencer data and effects. Two service hooks
// are replaced: one hands out this shared g_data for whichever sequencer is asked about, the other
// sends light-cache resets into the effects engine. SetUp saves each global before changing it,
// and TearDown puts them back.
EntSeqData g_data{};

class BaseLighting : public fxtest::FxEngineData {
protected:
    void SetUp() override {
        FxEngineData::SetUp();
        g_data = EntSeqData{};
        savedSeq_ = entSvcSeq();
        EntSeqServices seq = savedSeq_;
        seq.data = [](SeqInst*) { return &g_data; };
        entSvcSetSeq(seq);
        // The member the effects' registrar installs.
        savedFx_ = entSvcFx();
        // Starts from the installed table so that its other members keep their values. The hook
        // casts because sequencers hold effect handles as int while the engine takes uint32_t.
        EntFxServices fx = savedFx_;
        fx.resetLightCache = [](int handle) { fxResetLightCache(uint32_t(handle)); };
        entSvcSetFx(fx);
        savedMax_ = entitiesMax;
        savedEnt_ = entities[1];
        savedUse_ = entInUse[1];
        seq_ = std::make_unique<SeqInst>();
        seq_->handle = 7;
        ent_ = std::make_unique<Entity>();
        ent_->seq = seq_.get();
        entities[1] = ent_.get();
        entInUse[1] = 1;
        entitiesMax = 2;
    }
    void TearDown() override {
        // The slot is given back here because ent_ and seq_ die with the fixture object, after
        // TearDown, and the table would otherwise point at a freed entity.
        entities[1] = savedEnt_;
        entInUse[1] = savedUse_;
        entitiesMax = savedMax_;
        entSvcSetSeq(savedSeq_);
        entSvcSetFx(savedFx_);
        lightForgetSeqs();
        FxEngineData::TearDown();
    }
    // A live effect whose first node holds cached vertex colours.
    static uint32_t litEffect(FxGeo** node) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        const uint32_t h = fxCreate(&p, "generic/dummy.fx");
        FxObject* fx = fxFromHandle(h);
        *node = fx ? fx->nodes : nullptr;
        // The cache is 16 zeroed bytes, since the test looks at the pointer and not at the
        // colours.
        if (*node) (*node)->vertexColors = static_cast<uint8_t*>(std::calloc(4, 4));
        return h;
    }

    vtrtest::WorldScope world;
    basekit::ScopedBase sb;
    std::unique_ptr<SeqInst> seq_;
    std::unique_ptr<Entity> ent_;
    EntSeqServices savedSeq_{};
    EntFxServices savedFx_{};
    int savedMax_ = 0;
    Entity* savedEnt_ = nullptr;
    uint8_t savedUse_ = 0;
};

TEST_F(BaseLighting, ABuildMakesEntityLightStaleAndResetsTheirEffects) {
    FxGeo* worn = nullptr;
    FxGeo* water = nullptr;
    const uint32_t wornFx = litEffect(&worn);
    const uint32_t waterFx = litEffect(&water);
    ASSERT_TRUE(worn && water);
    FxGeo* ignored = nullptr;
    const uint32_t gone = litEffect(&ignored);
    fxDelete(gone, true);
    seq_->fx[kSeqFxConstant0] = int(wornFx);
    seq_->fx[kSeqFxConstant0 + 1] = int(gone);  // a stale handle is passed over
    seq_->fx[kSeqFxWaterVolume] = int(waterFx);  // a state number there, never a handle
    SeqLight* light = lightOfSeq(seq_->handle);
    light->initialized = 1;

    baseBuildWorldGroups(&sb.base, 0);

    EXPECT_EQ(worn->vertexColors, nullptr) << "the worn effect's node dropped its colours";
    // This effect is live and holds colours just like the worn one, so a reset aimed at the water
    // slot would show here.
    EXPECT_NE(water->vertexColors, nullptr) << "the water-volume slot is not an effect";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_data.lastLightPos[i], kBaseLightStale);
        EXPECT_EQ(light->lastPos[i], kBaseLightStale);
    }
    fxDelete(wornFx, true);
    fxDelete(waterFx, true);
}

}  // namespace
