// What a demo records of an entity's look and puts back: a full appearance part by part into an
// appearance of the entity's own, its entity type alone when it has no parts, and no full look
// for an entity without an appearance of its own.
#include "costume/costumedemo.h"

#include <gtest/gtest.h>

#include <string>

#include "app/services.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entdemo.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"

namespace {

class CostumeDemo : public costumetest::CostumeData {
protected:
    void SetUp() override {
        CostumeData::SetUp();
        entResetForTests();
        svcResetAll();
        costumeDemoInstall();
        // The entities free the appearances they own, as the costume install lets them.
        EntCostumeServices costumes = entSvcCostume();
        costumes.destroy = &costume_Destroy;
        entSvcSetCostume(costumes);
    }
    void TearDown() override {
        entResetForTests();
        entSvcResetAll();
        svcResetAll();
        CostumeData::TearDown();
    }
};

TEST_F(CostumeDemo, AFullLookTravelsPartByPartIntoAnAppearanceOfTheEntitysOwn) {
    ASSERT_GT(bodyPartCount(), 1);
    Entity* from = entCreate();
    Costume* c = costume_Create(bodyPartCount());
    entTakeCostume(from, c);
    costume_SetBodyType(c, 1);
    costume_SetSkinColor(c, 0xff3366ccu);
    c->scales[3] = 0.25f;
    costume_SetPart("Vrx_Boots", "Plain", "Stripes", c, 1, 0xff102030u, 0xff405060u);
    costume_SetPartFx("Zapor_Aura", c, 1);
    from->alpha = 0.5f;

    DemoEntityLook recorded{};
    ASSERT_TRUE(svcDemo().look(from, &recorded));
    EXPECT_EQ(recorded.look.kind, kDemoLookCostume);
    EXPECT_EQ(recorded.look.bodyType, 1);
    EXPECT_EQ(recorded.look.skinColor, 0xff3366ccu);
    EXPECT_FLOAT_EQ(recorded.translucency, 0.5f);
    ASSERT_EQ(recorded.look.partCount, c->numParts);
    EXPECT_STREQ(recorded.look.parts[1].geometry, "Vrx_Boots");
    EXPECT_STREQ(recorded.look.parts[1].effect, "Zapor_Aura");

    Entity* to = entCreate();
    EXPECT_FALSE(svcDemo().applyLook(to, &recorded.look)) << "no appearance of its own to copy into";
    Costume* own = costume_Create(bodyPartCount());
    entTakeCostume(to, own);
    ASSERT_TRUE(svcDemo().applyLook(to, &recorded.look));
    EXPECT_EQ(own->bodyType, 1);
    EXPECT_EQ(own->skinColor, 0xff3366ccu);
    EXPECT_FLOAT_EQ(own->scales[3], 0.25f);
    EXPECT_STREQ(own->parts[1]->geometry, "Vrx_Boots");
    EXPECT_STREQ(own->parts[1]->texture2, "Stripes");
    EXPECT_EQ(own->parts[1]->color[1], 0xff405060u);
    EXPECT_STREQ(own->parts[1]->fx, "Zapor_Aura");
}

TEST_F(CostumeDemo, WithoutPartsTheLookIsTheEntityTypeAlone) {
    static EntSeqType type;
    static EntSeqData data;
    type = EntSeqType{};
    type.name = "Vekkori";
    data = EntSeqData{};
    data.type = &type;
    EntSeqServices seq = entSvcSeq();
    seq.data = [](SeqInst*) { return &data; };
    entSvcSetSeq(seq);
    Entity* e = entCreate();
    e->seq = reinterpret_cast<SeqInst*>(&data);
    DemoEntityLook recorded{};
    ASSERT_TRUE(svcDemo().look(e, &recorded));
    EXPECT_EQ(recorded.look.kind, kDemoLookSequencer);
    EXPECT_STREQ(recorded.look.sequencer, "Vekkori");
    EXPECT_FLOAT_EQ(recorded.translucency, 1.0f);
    EXPECT_EQ(recorded.dynLib, nullptr);

    // The world piece playback names is worn by name, and recorded again as it was.
    entDemoInstall();
    costumeDemoInstall();
    svcDemo().setDynLib(e, "Vekkori_Crate");
    ASSERT_TRUE(svcDemo().look(e, &recorded));
    EXPECT_STREQ(recorded.dynLib, "Vekkori_Crate");
    svcDemo().setDynLib(e, "");
    ASSERT_TRUE(svcDemo().look(e, &recorded));
    EXPECT_EQ(recorded.dynLib, nullptr);
    e->seq = nullptr;
}

}  // namespace
