// Applying a costume: the bone geometry, textures and colours it leaves on a sequencer, the
// scale rules, the name mapping for NPCs, cape chest links, texture names and the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "entity/bones.h"
#include "app/mainloop.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costumefixture.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "textparser/parserread.h"

namespace {

using costumetest::dataFile;

// Stands in for a sequencer: its address is cast to SeqInst* and the data service casts it back.
// data.type points at the type member of the same object, so a body must not be copied or moved
// once it is set up, which is why newBody allocates it.
struct FakeBody {
    EntSeqData data{};
    EntSeqType type{};
};

// The key is put together by the modelFind service below. A model missing from this set counts as
// not found, so each test lists the geometry it wants to exist.
std::set<std::string> g_models;    // "path|model"
std::set<std::string> g_textures;  // existing texture files
std::vector<std::string> g_log;    // sequencer-side calls
// Owns the bodies newBody makes. Replacing an entity's sequencer does not delete the old one, so
// they stay here until TearDown.
std::vector<FakeBody*> g_bodies;

// Valid only while the entity's sequencer came from newBody, since the cast is unchecked.
FakeBody* body(Entity* e) { return reinterpret_cast<FakeBody*>(e->seq); }

SeqInst* newBody(const char* type) {
    auto* b = new FakeBody;
    b->type.name = stringCacheAdd(type);
    b->data.type = &b->type;
    // Both the type's scale and the current one start at 1, so a costume scale of 20 shows up
    // directly as 1.2.
    for (int i = 0; i < 3; ++i) b->type.geomScale[i] = b->data.geomScale[i] = 1;
    g_bodies.push_back(b);
    return reinterpret_cast<SeqInst*>(b);
}

// A fake texture is just its interned name behind a cast pointer. texName turns it back into text,
// so the tables can show which name was bound; the pointer must not be used as a real texture.
TexBind* texOf(const char* name) { return reinterpret_cast<TexBind*>(const_cast<char*>(stringCacheAdd(name))); }
const char* texName(const void* t) { return t ? static_cast<const char*>(t) : "-"; }

std::string colors(const uint8_t c[4]) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// One line per bone that has anything set.
std::vector<std::string> boneTable(Entity* e) {
    std::vector<std::string> rows;
    for (int bone = 0; bone < kSeqBoneSlots; ++bone) {
        const EntSeqBone& b = body(e)->data.bones[bone];
        // The fourth byte of the first colour tells whether colours were set at all, so a bone
        // coloured black still gets a row while an untouched one does not.
        if (!b.modelName && !b.tex1 && !b.tex2 && !b.colors[0][3]) continue;
        // A row reads bone, path|model, two textures, two colours. "-" stands for null, which
        // keeps a null path apart from an empty one, and any spelling of "none" is printed as
        // NONE.
        rows.push_back(std::to_string(bone) + " " + (b.geoPath ? b.geoPath : "-") + "|" +
                       (!b.modelName ? "-" : nocase::equal(b.modelName, "none") ? "NONE" : b.modelName) + " " + texName(b.tex1) + " " + texName(b.tex2) +
                       " " + colors(b.colors[0]) + " " + colors(b.colors[1]));
    }
    return rows;
}

class CostumeApply : public ::testing::Test {
protected:
    void SetUp() override {
        // The body parts and chest links are global tables, so they are emptied before reading.
        // They must be in place before the costume is created below, because its part count comes
        // from bodyPartCount().
        bodyParts_Clear();
        ASSERT_TRUE(ParserReadText(dataFile("applyparts.bp").c_str(), ParseBodyPartList, &g_BodyPartList));
        bodyParts_FixUp(&g_BodyPartList);
        chestGeoLink_Clear();
        ASSERT_TRUE(ParserReadText(dataFile("chestGeoLink.def").c_str(), ParseChestGeoLinkList, &g_ChestGeoLinks));
        g_models.clear();
        g_textures.clear();
        g_log.clear();
        // The state decides where a costume goes: in the showcase state costume_Apply works on the
        // camera copy instead of the entity.
        g_frame.gameState = kGameStatePlay;

        EntSeqServices seq;
        seq.data = [](SeqInst* s) { return s ? &reinterpret_cast<FakeBody*>(s)->data : nullptr; };
        seq.typeLoaded = [](const char*) { return true; };
        // Logged as "load", while the newSeq hook logs "new", so a test can tell which of the two
        // routes made a sequencer.
        seq.load = [](const char* type, uint32_t, Entity*) {
            g_log.push_back(std::string("load ") + type);
            return newBody(type);
        };
        seq.modelFind = [](const char* path, const char* model) {
            return g_models.count(std::string(path) + "|" + model) != 0;
        };
        entSvcSetSeq(seq);
        EntTextureServices tex;
        tex.bindLoadByName = &texOf;
        tex.loadByName = [](const char* name) { return reinterpret_cast<BasicTexture*>(texOf(name)); };
        entSvcSetTextures(tex);

        CostumeApplyHooks hooks;
        // Asked with the file extension, so the entries of g_textures end in ".tga" although the
        // bound names do not.
        hooks.textureExists = [](const char* name) { return g_textures.count(name) != 0; };
        // Records the question and answers no, so the effect still reaches addFx.
        hooks.fxHidden = [](const char* fx, int flags) {
            g_log.push_back("hidden? " + std::string(fx) + " " + std::to_string(flags));
            return false;
        };
        hooks.applyScales = [](SeqInst*, const SeqCostumeScales*) { g_log.push_back("scales"); };
        // The log line holds the slot, the effect name or "-", and the number of colours.
        hooks.addFx = [](SeqInst*, const SeqCostumePartFx* fx, int slot, bool, Entity*) {
            g_log.push_back("fx " + std::to_string(slot) + " " + (fx->fxName ? fx->fxName : "-") + " " +
                            std::to_string(fx->colorCount));
            return 0;
        };
        hooks.deleteFx = [](SeqInst*, int from) { g_log.push_back("delfx " + std::to_string(from)); };
        hooks.newSeq = [](const char* type, Entity*) {
            g_log.push_back(std::string("new ") + type);
            return newBody(type);
        };
        costumeApplySetHooks(hooks);

        entResetForTests();
        // The entity only shares the costume; the fixture keeps ownership and destroys it in
        // TearDown.
        e = entCreate();
        costume = costume_Create(bodyPartCount());
        entSetCostumeShared(e, costume);
    }
    void TearDown() override {
        // The entity lets go of the costume before it is destroyed, so it is not left with a
        // dangling pointer. In the same way the entities are reset before the bodies their
        // sequencers point to are deleted.
        entDropCostume(e);
        costume_Destroy(costume);
        playerResetForTests();
        entResetForTests();
        for (FakeBody* b : g_bodies) delete b;
        g_bodies.clear();
        costumeApplySetHooks(CostumeApplyHooks());
        entSvcResetAll();
        g_frame = FrameValues{};
        entSvcResetClient();
        chestGeoLink_Clear();
        bodyParts_Clear();
    }

    void makeKind(int kind) {
        entTypes[e->slot].kind = kind;
        // Player data is created once, so a test may call this repeatedly on the same entity
        // without losing it.
        if (kind == kEntKindPlayer && !e->pl) entInitPlayerVars(kind, e);
        entSetCostumeShared(e, costume);  // player data starts without one
    }
    // Gives the entity a sequencer of the costume's type, so that applying keeps it.
    void attachBody() { entSetSeq(e, newBody("male")); }

    Entity* e = nullptr;
    Costume* costume = nullptr;
};

TEST_F(CostumeApply, GoldenBoneTableOfAFixtureCostume) {
    makeKind(kEntKindPlayer);
    attachBody();
    // A bare name is built up from the body part: "Ribbed" becomes GEO_HIPS_Ribbed in
    // male_Vrx_Pants.geo.
    costume_SetPart("Ribbed", "Plain", "Stripe", costume, 0, costumeColor(200, 10, 20), costumeColor(1, 2, 3));
    // A name with a slash gives file and model itself, so no prefix is added. In the expected row
    // the skin colour comes first and the part's own first colour, 40,50,60, moves to second
    // place; 70,80,90 does not appear.
    costume_SetPart("vrx_chest.geo/GEO_Chest_Tight", "Skin_Bare", "Trim", costume, 1,
                    costumeColor(40, 50, 60), costumeColor(70, 80, 90));
    costume_SetSkinColor(costume, costumeColor(230, 180, 150));
    // The star is replaced by R and L, giving one model for each hand. The "!" makes the texture
    // name literal: it is dropped and no body part name is put in front.
    costume_SetPart("vrx_hands.geo/GEO_Hand*_Claw", "!Vrx_Glove_Lit", "NONE", costume, 2,
                    costumeColor(5, 5, 5), costumeColor(6, 6, 6));
    // Geometry "none" is written to the bone as a model with an empty path, not skipped, so it
    // replaces whatever was worn there. No colours are set with it.
    costume_SetPart("NONE", "NONE", nullptr, costume, 4, 0, 0);
    costume_SetPart("Flowing", "Silk", "Silk", costume, 5, costumeColor(9, 9, 9), costumeColor(8, 8, 8));
    // Boots (DontClear) stay empty: whatever the bones had stays.
    EntSeqBone& bootR = body(e)->data.bones[boneIdLookup("BOOTR")];
    // Seeded so that the test can tell a part left alone from one that was cleared.
    bootR.modelName = stringCacheAdd("Kept");

    // The only cape model is the Tor one, so the chest link supplies that piece of the name,
    // between the bone and "Flowing".
    g_models = {"player_library/male_Vrx_Pants.geo|GEO_HIPS_Ribbed", "player_library/vrx_chest.geo|GEO_Chest_Tight",
                "player_library/vrx_hands.geo|GEO_HandR_Claw", "player_library/vrx_hands.geo|GEO_HandL_Claw",
                "player_library/male_Vrx_Cape.geo|GEO_BACK_Tor_Flowing"};
    // A texture with the body type's prefix is used if its file exists. SM_Pants_Plain is here but
    // SM_Pants_Stripe is not, so the pants bind SM_Pants_Plain and the unprefixed Pants_Stripe.
    g_textures = {"SM_Pants_Plain.tga", "SM_Cape_Silk.tga"};
    costume_Apply(e);

    // Texture "none" binds nothing here (the test installs no white texture).
    const std::vector<std::string> want = {
        "0 player_library/male_Vrx_Pants.geo|GEO_HIPS_Ribbed SM_Pants_Plain Pants_Stripe 200,10,20 1,2,3",
        "2 player_library/vrx_chest.geo|GEO_Chest_Tight Chest_Skin_Bare Chest_Trim 230,180,150 40,50,60",
        "4 |NONE - - 0,0,0 0,0,0",
        "11 player_library/vrx_hands.geo|GEO_HandR_Claw Vrx_Glove_Lit - 5,5,5 6,6,6",
        "12 player_library/vrx_hands.geo|GEO_HandL_Claw Vrx_Glove_Lit - 5,5,5 6,6,6",
        "38 -|Kept - - 0,0,0 0,0,0",
        "48 player_library/male_Vrx_Cape.geo|GEO_BACK_Tor_Flowing SM_Cape_Silk SM_Cape_Silk 9,9,9 8,8,8",
    };
    EXPECT_EQ(boneTable(e), want);
    // The sequencer was already of the costume's type and the shape went to it.
    EXPECT_STRCASEEQ(body(e)->type.name, "male");
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "scales"), g_log.end());
}

TEST_F(CostumeApply, ScaleZeroResetsPlayersOnly) {
    struct Case {
        int kind;
        float scale;
        float want;
    } cases[] = {
        {kEntKindCritter, 0, 1.5f},  // untouched
        {kEntKindPlayer, 0, 1.0f},   // reset
        {kEntKindCritter, 20, 1.2f},
        {kEntKindPlayer, -10, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 1000 + int(c.scale));
        makeKind(c.kind);
        attachBody();
        // A leftover scale other than 1, so that a reset to 1.0 can be told from no change.
        // Otherwise the result is 1 plus the costume's scale in hundredths: 20 gives 1.2 and -10
        // gives 0.9.
        body(e)->data.geomScale[1] = 1.5f;
        costume->scales[kCostumeScale] = c.scale;
        costume_Apply(e);
        EXPECT_FLOAT_EQ(body(e)->data.geomScale[1], c.want);
    }
}

TEST_F(CostumeApply, UnknownPartNameSkipsNpcsButNotPlayersGeometry) {
    costume_SetPart("Ribbed", "Plain", "Plain", costume, 0, costumeColor(1, 1, 1), costumeColor(2, 2, 2));
    // The name matches no body part. A player's geometry goes by slot, so slot 0 still dresses the
    // hips, while the texture pass goes by name and finds nothing.
    costume_SetPartName("Wingz", costume, 0);
    g_models = {"player_library/male_Vrx_Pants.geo|GEO_HIPS_Ribbed"};
    const int hips = boneIdLookup("HIPS");

    makeKind(kEntKindPlayer);
    attachBody();
    costume_Apply(e);
    const EntSeqBone& playerHips = body(e)->data.bones[hips];
    ASSERT_NE(playerHips.modelName, nullptr);
    EXPECT_STREQ(playerHips.modelName, "GEO_HIPS_Ribbed");
    EXPECT_EQ(playerHips.tex1, nullptr);  // the texture pass maps by name and skips it

    makeKind(kEntKindCritter);
    // With an NPC index the geometry goes by name too, so the part is skipped altogether.
    e->npcIndex = 3;
    // A fresh body, so that nothing the player's apply left on the hips can be mistaken for the
    // NPC's result.
    attachBody();
    costume_Apply(e);
    const EntSeqBone& npcHips = body(e)->data.bones[hips];
    EXPECT_EQ(npcHips.modelName, nullptr);
    EXPECT_EQ(npcHips.tex1, nullptr);
    EXPECT_EQ(npcHips.colors[0][3], 0);  // no colour pass either
}

TEST_F(CostumeApply, CapeTriesChestLinksBeforeThePlainName) {
    // models lists the link names that exist, with "" for the plain cape. The links of the chest's
    // set are tried in order: "Plain" takes Vek, then Tor, then the name without a link. "Armored"
    // takes Zal even though a Vek model is there.
    struct Case {
        const char* chestSet;
        std::set<std::string> models;
        const char* want;
    } cases[] = {
        {"Plain", {"Vek", "Tor", ""}, "GEO_Cape_Long_Vek"},
        {"Plain", {"Tor", ""}, "GEO_Cape_Long_Tor"},
        {"Plain", {""}, "GEO_Cape_Long"},
        {"Armored", {"Vek", "Zal", ""}, "GEO_Cape_Long_Zal"},
        {"Unknown", {"Vek", "Zal", ""}, "GEO_Cape_Long_Vek"},  // the first link is the default
    };
    makeKind(kEntKindPlayer);
    const BodyPart* cape = bodyPartFromName("Cape");
    const int back = boneIdLookup("BACK");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chestSet) + " " + c.want);
        // Each case starts with an empty body, so the model found must come from its own apply.
        attachBody();
        // The set name is put on slot 1, the chest, although it is the cape that is being applied:
        // the cape's links are chosen by what the chest wears.
        costume_SetPartNames(nullptr, 1, costume, nullptr, c.chestSet);
        g_models.clear();
        for (const std::string& link : c.models)
            g_models.insert("player_library/vrx_capes.geo|GEO_Cape_Long" + (link.empty() ? "" : "_" + link));
        costume_ApplyGeometry("vrx_capes.geo/GEO_Cape_Long", e, cape);
        ASSERT_NE(body(e)->data.bones[back].modelName, nullptr);
        EXPECT_STREQ(body(e)->data.bones[back].modelName, c.want);
    }
}

TEST_F(CostumeApply, TwoBoneGeoNamesSplitBySide) {
    makeKind(kEntKindPlayer);
    attachBody();
    const BodyPart* gloves = bodyPartFromName("Gloves");
    const int r = boneIdLookup("HANDR"), l = boneIdLookup("HANDL");
    g_models = {"player_library/vrx_arms.geo|GEO_LArmR_Spike", "player_library/vrx_arms.geo|GEO_LArmL_Spike"};
    // The R in "LArmR" picks the right bone, and the left one is set to "none". The next call does
    // the reverse, so applying the two sides one after the other leaves just the last one on.
    costume_ApplyGeometry("vrx_arms.geo/GEO_LArmR_Spike", e, gloves);
    EXPECT_STREQ(body(e)->data.bones[r].modelName, "GEO_LArmR_Spike");
    EXPECT_STRCASEEQ(body(e)->data.bones[l].modelName, "none");
    costume_ApplyGeometry("vrx_arms.geo/GEO_LArmL_Spike", e, gloves);
    EXPECT_STRCASEEQ(body(e)->data.bones[r].modelName, "none");
    EXPECT_STREQ(body(e)->data.bones[l].modelName, "GEO_LArmL_Spike");
    // No side in the name: nothing changes.
    costume_ApplyGeometry("vrx_arms.geo/GEO_Spike", e, gloves);
    EXPECT_STREQ(body(e)->data.bones[l].modelName, "GEO_LArmL_Spike");
    // A wire name that leads out of the library is refused.
    costume_ApplyGeometry("../../secret.geo/GEO_LArmL_Spike", e, gloves);
    // The refused name has the same model name as the geometry already worn, so the path is what
    // shows that nothing was replaced.
    EXPECT_STREQ(body(e)->data.bones[l].geoPath, "player_library/vrx_arms.geo");
}

TEST_F(CostumeApply, ResolvesTextureNames) {
    // Names normally get the body part's name in front. A leading "!" is dropped and the rest used
    // as it stands. A first texture ending in X forces the second to "none". Metal_01a, when there
    // is a file prefix, makes the second Chest_Metal_01B instead of Stripe; Metal_02a keeps
    // Stripe. The two textures look for a prefixed variant separately, so one may be
    // Vexor_Chest_Scales while the other stays Chest_Stripe.
    struct Case {
        const char* tex1;
        const char* tex2;
        int bodyType;
        const char* prefix;
        const char* want1;
        const char* want2;
    } cases[] = {
        {"Plain", "Stripe", 0, nullptr, "Chest_Plain", "Chest_Stripe"},
        {"!Lit_Name", "!Other", 0, nullptr, "Lit_Name", "Other"},
        {"NONE", nullptr, 0, nullptr, "none", "none"},
        {"Metal_X", "Stripe", 0, nullptr, "Chest_Metal_X", "none"},                // X: no second texture
        {"Metal_01a", "Stripe", 0, nullptr, "Chest_Metal_01a", "Chest_Metal_01B"},  // A with a prefix
        {"Metal_02a", "Stripe", 0, nullptr, "Chest_Metal_02a", "Chest_Stripe"},
        {"Metal_01a", "Stripe", 6, nullptr, "Chest_Metal_01a", "Chest_Stripe"},  // no file prefix
        {"Scales", "Scales", 1, nullptr, "SF_Chest_Scales", "SF_Chest_Scales"},
        {"Scales", "Stripe", 6, "Vexor", "Vexor_Chest_Scales", "Chest_Stripe"},  // no such variant
        {"!Scales", "Scales", 1, nullptr, "Scales", "SF_Chest_Scales"},          // literal: as given
    };
    g_textures = {"SF_Chest_Scales.tga", "Vexor_Chest_Scales.tga"};
    const BodyPart* chest = bodyPartFromName("Chest");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tex1);
        costume->bodyType = c.bodyType;
        // A null prefix also removes the one from the case before. Without that the last row would
        // look for Vexor textures instead of the SF ones of body type 1.
        costume_SetFilePrefix(costume, c.prefix);
        // The texture names are passed in directly; the costume is there for its body type and
        // file prefix.
        const CostumeTextureNames t = costume_ResolveTextures(c.tex1, chest, costume, c.tex2);
        EXPECT_TRUE(t.apply);
        EXPECT_EQ(t.tex1, c.want1);
        EXPECT_EQ(t.tex2, c.want2);
    }
}

TEST_F(CostumeApply, EffectPassShieldsExtraEffectAndAnimalHead) {
    makeKind(kEntKindPlayer);
    attachBody();
    costume_SetPartFx("Zapor_Aura", costume, 0);
    costume_SetPartNames(nullptr, 4, costume, nullptr, "Animal Vekk");
    // Offsets the last apply left: this costume gives none, so they change.
    body(e)->data.shieldOffsets[0][1] = 2;
    costume_Apply(e);
    std::vector<std::string> fx;
    // Keeps just the effect calls, in order; the sequencer and scale entries in the log are not
    // part of this check.
    for (const std::string& line : g_log)
        if (line.rfind("fx ", 0) == 0 || line.rfind("delfx", 0) == 0 || line.rfind("hidden", 0) == 0)
            fx.push_back(line);
    std::vector<std::string> want;
    // A slot first gets an empty effect with no colours and then its own with four. Whether an
    // effect is hidden is asked only for slot 0, the one that names an effect, and between those
    // two calls.
    for (int i = 0; i < 6; ++i) {
        if (i == 3) continue;  // empty DontClear part
        want.push_back("fx " + std::to_string(i) + " - 0");
        if (i == 0) want.push_back("hidden? Zapor_Aura 1024");
        want.push_back("fx " + std::to_string(i) + (i == 0 ? " Zapor_Aura 4" : " - 4"));
    }
    // There are six body parts, slots 0 to 5, so effects from slot 6 on are removed as leftovers.
    want.push_back("delfx 6");
    EXPECT_EQ(fx, want);

    // The player data's extra effect takes slot n; an NPC without one keeps later effects.
    g_log.clear();
    std::strcpy(e->pl->costumeFx, "Zapor_Glow");
    costume_Apply(e);
    // The extra effect is the last call, so no deletion follows that would take it away again.
    EXPECT_EQ(g_log.back(), "fx 6 Zapor_Glow 0");
    g_log.clear();
    e->pl->costumeFx[0] = 0;
    e->npcIndex = 2;
    costume_Apply(e);
    // rfind from position 0 matches only at the start, so the last entry has to be an effect being
    // added, not "delfx 6".
    EXPECT_NE(g_log.back().rfind("fx ", 0), std::string::npos);
}

TEST_F(CostumeApply, ChangeBodyTypeGivesNewSequencerAndPrefix) {
    makeKind(kEntKindPlayer);
    attachBody();
    costume_ChangeBodyType(e, "huge");
    EXPECT_STRCASEEQ(body(e)->type.name, "huge");
    EXPECT_EQ(costume->bodyType, 4);
    EXPECT_STREQ(costume->filePrefix, "huge");
    // The old body's effects are deleted before the new sequencer is made. The list is compared in
    // full, so this call must not log an apply's scales either.
    EXPECT_EQ(g_log, (std::vector<std::string>{"delfx 0", "new huge"}));

    // While the costume menus are the NPC ones, only the costume changes.
    g_log.clear();
    // A global, set back before the checks so that a failing one cannot leave it on for later
    // tests.
    g_editNpc = 1;
    costume_ChangeBodyType(e, "fem");
    g_editNpc = 0;
    EXPECT_STRCASEEQ(body(e)->type.name, "huge");
    EXPECT_EQ(costume->bodyType, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CostumeApply, PreviewStateAppliesToTheCameraCopy) {
    makeKind(kEntKindPlayer);
    attachBody();
    // The entity has to be the player's own for the preview to concern it; this is undone at the
    // end, so the pointer does not outlive the entity.
    entSetOwnPlayer(e);
    costume_SetPart("Ribbed", "Plain", "Plain", costume, 0, 0, 0);
    g_models = {"player_library/male_Vrx_Pants.geo|GEO_HIPS_Ribbed"};
    g_frame.gameState = kGameStateShowcase;
    // The movement code hands out its camera entity through the entity's movement table.
    EntMovementServices movement = entSvcMovement();
    movement.camEnt = [] { return playerGetCamEnt(false); };
    movement.makeCamEnt = [] { return playerGetCamEnt(true); };
    entSvcSetMovement(movement);
    costume_Apply(e);
    // Asks without creating. Nothing before costume_Apply made a camera entity, so finding one
    // shows that the apply did.
    Entity* cam = playerGetCamEnt(false);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->seq, nullptr);
    EXPECT_EQ(cam->costume, costume);  // shared, as the player's is
    EXPECT_STREQ(body(cam)->data.bones[boneIdLookup("HIPS")].modelName, "GEO_HIPS_Ribbed");
    // The player's own body stays bare: in this state the whole look goes to the copy.
    EXPECT_EQ(boneTable(e), std::vector<std::string>{});
    entSetOwnPlayer(nullptr);
}

TEST_F(CostumeApply, TextureFlagsAndCapeParts) {
    // The flag comes from the last letter, whatever its case, and needs no underscore before it.
    // An empty name has no last letter and must give 0.
    EXPECT_EQ(costume_TextureFlags("Metal_a"), kCostumeTexFlagA);
    EXPECT_EQ(costume_TextureFlags("MetalX"), kCostumeTexFlagX);
    EXPECT_EQ(costume_TextureFlags("Metal"), 0);
    EXPECT_EQ(costume_TextureFlags(""), 0);
    BodyPart bp{};
    for (const char* name : {"collar", "CAPEHARNESS", "Broach", "back", "Cape"}) {
        bp.name = name;
        EXPECT_TRUE(costume_IsCapeAttachPart(&bp)) << name;
    }
    bp.name = "Chest";
    EXPECT_FALSE(costume_IsCapeAttachPart(&bp));
}

}  // namespace
