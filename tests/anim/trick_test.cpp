// Material tricks, fed through the loader seam: post-load rules, lookups by model and texture
// name, composite textures with the delayed list, and reloads.
#include "anim/trick.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "anim/animtrack.h"
#include "anim/geo.h"
#include "core/earray.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/animwriter.h"
#include "support/world/geowriter.h"

namespace {

// What the fake loader hands over next, and what the fake services saw.
std::vector<TrickInfo*> g_nextTricks;
// Filled by a test just before it loads or reloads, and emptied by handOver, so each batch is
// delivered once.
std::vector<TextureTrick*> g_nextTexTricks;
bool g_reloadSucceeds = true;
std::vector<std::string> g_reloaded;
std::set<std::string> g_textures;
// Answers the service that tells whether data is still streaming; it decides if a missing texture
// means waiting or an error.
bool g_staging = false;
std::vector<std::string> g_composites;
// Holds the refresh steps in call order, so a test can compare the sequence and not just the set
// of steps.
std::vector<std::string> g_calls;
std::vector<std::string> g_screen;

// The records move into the lists as bare pointers, without a copy, so a test can go on using its
// own pointers to see what the load did to them. Emptying the vectors keeps a later reload from
// pushing the same records again.
void handOver(TrickLists* lists) {
    for (TrickInfo* t : g_nextTricks) eaPush(&lists->tricks, t);
    for (TextureTrick* t : g_nextTexTricks) eaPush(&lists->texTricks, t);
    g_nextTricks.clear();
    g_nextTexTricks.clear();
}

// Two entries in fixed order: the full load first, then the reload of one file.
const TrickLoader kLoader = {
    [](TrickLists* lists) {
        handOver(lists);
        return true;
    },
    [](const char* path, TrickLists* lists) {
        // Recorded before the failure check, so failed reloads appear in the list too.
        g_reloaded.emplace_back(path);
        if (!g_reloadSucceeds) return false;
        handOver(lists);
        return true;
    },
};

// Filled by position, so the order of the lambdas must follow the order of the struct's members.
// They convert to plain function pointers and cannot capture, which is why everything they see or
// record lives in the globals above.
const TrickServices kServices = {
    [](const char* name) { return g_textures.count(name) > 0; },
    [](TextureTrick* t) { g_composites.emplace_back(t->name); },
    [] { g_calls.emplace_back("textures"); },
    [](int) { return 3; },
    [] { return g_staging; },
    [](const char* name) { return std::string(name) == "Slippery" ? 12 : std::string(name) == "Huge" ? 300 : -1; },
    [](const char* text) { g_screen.emplace_back(text); },
    [] { g_calls.emplace_back("caches"); },
    [] { g_calls.emplace_back("gfxtree"); },
    [] { g_calls.emplace_back("lods"); },
    [] { g_calls.emplace_back("world"); },
    [] { g_calls.emplace_back("entities"); },
    [] { g_calls.emplace_back("worlddraw"); },
};

// A null name is allowed and gives the nameless record that the load has to drop. The file name
// matters as well, since the duplicate report quotes it.
TrickInfo* objectTrick(const char* name, const char* file = "tricks/objects.txt") {
    TrickInfo* t = trickInfoCreate();
    trickSetString(&t->name, name);
    trickSetString(&t->fileName, file);
    return t;
}

TextureTrick* textureTrick(const char* name, const char* file = "tricks/textures.txt") {
    TextureTrick* t = textureTrickCreate();
    trickSetString(&t->name, name);
    trickSetString(&t->fileName, file);
    return t;
}

// Works on records that are already loaded too, which the composite test uses to add a layer
// without running the post-load rules again.
void setLayer(TextureTrick* t, int slot, const char* name) { trickSetString(&t->layers[slot].name, name); }

// The fakes keep their state in globals, so the constructor puts them all back to a known start;
// records queued by one test would otherwise be handed to the next.
class TrickTest : public ::testing::Test {
protected:
    TrickTest() : cwd(dir.path()) {
        fileResetForTests();
        geoResetForTests();
        animResetForTests();
        trickResetForTests();
        trickSetLoader(&kLoader);
        trickSetServices(&kServices);
        g_nextTricks.clear();
        g_nextTexTricks.clear();
        g_reloadSucceeds = true;
        g_reloaded.clear();
        g_textures.clear();
        g_staging = false;
        g_composites.clear();
        g_calls.clear();
        g_screen.clear();
    }
    // The body runs before the members are destroyed, so the temporary folder still exists during
    // the resets. The loader and the services are then detached, so that code running later does
    // not call into these fakes.
    ~TrickTest() override {
        geoResetForTests();
        trickResetForTests();
        animResetForTests();
        trickSetLoader(nullptr);
        trickSetServices(nullptr);
    }

    // Must stay ahead of cwd: members are built in declaration order, and cwd is initialised from
    // this folder's path.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd;
    vtrtest::ErrorCapture errors;
};

TEST_F(TrickTest, ObjectTricksGetTheirDerivedFields) {
    TrickInfo* plain = objectTrick("Plain");
    TrickInfo* busy = objectTrick("Busy");
    // One non-zero byte is enough to count as a tint. The other bytes then stay 0 and are not
    // filled up with white.
    busy->node.tintColor0[0] = 10;
    // The scaled value is the byte divided by 255, so 51 gives 0.2.
    busy->alphaRef = 51;
    // From here each field is given a value so that its own derived bit must appear. The check
    // further down compares the whole flag word, so an extra bit fails as surely as a missing one.
    busy->objTexBias = 1;
    busy->shadowDist = 5;
    busy->nightGlow[1] = 2;
    busy->swayRoll[0] = 0.5f;
    busy->scrollST0[1] = 0.1f;
    busy->scrollST1[0] = 0.2f;
    // Tray visibility is given on the group flags but is expected on the object flags after the
    // load.
    busy->groupFlags = kGroupVisTray;
    TrickInfo* nameless = objectTrick(nullptr);
    TrickInfo* again = objectTrick("Plain", "tricks/more.txt");
    g_nextTricks = {plain, busy, nameless, again};
    trickLoad();

    // The node points back to its trick, which is how a model's copied node leads to the shared
    // record.
    EXPECT_EQ(plain->node.info, plain);
    EXPECT_EQ(plain->node.flags2, 0u);
    EXPECT_EQ(plain->node.tintColor0[0], 255);
    EXPECT_EQ(plain->node.tintColor1[3], 255);
    EXPECT_EQ(plain->waterReflectionSkew, 30.0f);
    EXPECT_EQ(busy->node.tintColor0[0], 10);   // a tint with a non-zero byte stays
    EXPECT_EQ(busy->node.tintColor0[3], 0);
    EXPECT_FLOAT_EQ(busy->alphaRefScaled, 0.2f);
    EXPECT_EQ(busy->node.flags2, kTrickDerivedObjTexBias | kTrickDerivedAlphaRef | kTrickDerivedShadowDist |
                                     kTrickDerivedNightGlow | kTrickDerivedSway | kTrickDerivedScrollST0 |
                                     kTrickDerivedScrollST1);
    EXPECT_EQ(busy->objFlags, kObjVisTrayBits);
    // The nameless trick is dropped with a report; the second "Plain" is reported and the first
    // stays the one found.
    EXPECT_EQ(eaSize(&trickLists()->tricks), 3);
    EXPECT_TRUE(errors.saw("does not have a name!"));
    EXPECT_TRUE(errors.saw("duplicate trick: Plain\n1st tricks/objects.txt"));
    EXPECT_EQ(trickFromObjectName("plain", nullptr), plain);
}

TEST_F(TrickTest, ModelsTakeTheTrickOfTheirSuffixOrWholeName) {
    TrickInfo* sway = objectTrick("Sway");
    sway->node.flags1 = kTrickDoubleSided;
    TrickInfo* whole = objectTrick("Alatavu");
    g_nextTricks = {sway, whole};
    trickLoad();
    // The part after the double underscore selects the trick; the part before it plays no role.
    EXPECT_EQ(trickFromObjectName("Roreduzaro__Sway", "object_library/a.geo"), sway);
    EXPECT_EQ(trickFromObjectName("Alatavu", nullptr), whole);
    // Without a double underscore the entire name is tried, and a miss returns null quietly.
    EXPECT_EQ(trickFromObjectName("Zorvane", nullptr), nullptr);
    EXPECT_TRUE(errors.texts().empty());   // a whole name without a trick is not an error
    EXPECT_EQ(trickFromObjectName("Zorvane__Missing", "object_library/a.geo"), nullptr);
    EXPECT_TRUE(errors.saw("Can't find trick for object_library/a.geo/Zorvane__Missing"));
    errors.clear();
    // Silences the report only; the lookup of a missing suffix still returns null.
    trickSetReportMissing(false);
    EXPECT_EQ(trickFromObjectName("Zorvane__Missing", nullptr), nullptr);
    EXPECT_TRUE(errors.texts().empty());

    // Loaded models carry copies; a model that loses its trick keeps a cleared, white copy.
    vtrtest::GeoFileDesc desc;
    // One model for each outcome: a trick by suffix, a trick by whole name, and no trick.
    desc.models.resize(3);
    desc.models[0].name = "Roreduzaro__Sway";
    desc.models[1].name = "Alatavu";
    desc.models[2].name = "Zorvane";
    dir.write("object_library/t.geo", vtrtest::geoWriteFile(desc));
    GeoLoadData* gld = geoLoad("object_library/t.geo", kGeoLoadHeaderOnly, 0);
    ASSERT_NE(gld, nullptr);
    // The model is found without its suffix, although the file names it Roreduzaro__Sway.
    Model* m = geoFindModel(gld, "Roreduzaro");
    ASSERT_NE(m->trick, nullptr);
    // The node itself is the model's own copy, while its info pointer leads to the shared trick.
    EXPECT_EQ(m->trick->info, sway);
    EXPECT_EQ(m->trick->flags1, kTrickDoubleSided);
    EXPECT_EQ(geoFindModel(gld, "Zorvane")->trick, nullptr);
    Model* a = geoFindModel(gld, "Alatavu");
    ASSERT_NE(a->trick, nullptr);
    // No trick has this name. The node that already exists is kept with a null info pointer,
    // unlike a model that never had a trick and has no node at all. Code reading a model's trick
    // has to allow for both.
    modelInitTrickNodeFromName("Nothing", a);
    ASSERT_NE(a->trick, nullptr);
    EXPECT_EQ(a->trick->info, nullptr);
    EXPECT_EQ(a->trick->tintColor0[0], 255);
    EXPECT_EQ(a->trick->tintColor1[2], 255);
    // Raw loads take no tricks.
    GeoLoadData* raw = geoLoad("object_library/t.geo", kGeoLoadForce | kGeoLoadHeaderOnly, kGeoUseRaw);
    ASSERT_NE(raw, nullptr);
    for (int i = 0; i < raw->header.modelCount; ++i) EXPECT_EQ(raw->header.models[i]->trick, nullptr);
    // Shows that the raw load did produce models; with a count of zero the loop above would pass
    // without checking anything.
    EXPECT_NE(geoFindModel(raw, "Zorvane"), nullptr);
}

TEST_F(TrickTest, TextureTricksFollowTheThirteenRules) {
    // The load strips the leading slash and the extension but keeps the folders.
    TextureTrick* dual = textureTrick("/texture_library/Veraviri/DualOnly.texture");
    setLayer(dual, kTexSlotDualColor1, "DualTex");
    dual->ambientScaleVec[0] = 0.8f;   // (0.8, 1, 1) spreads to all three first
    TextureTrick* bumpy = textureTrick("Bumpy");
    // Base and bump map without a Blend layer: the rules fill the gap with the "white" texture, so
    // that there is something to blend with.
    setLayer(bumpy, kTexSlotBase1, "BumpBase");
    setLayer(bumpy, kTexSlotBumpMap1, "SomeBump");
    TextureTrick* multi = textureTrick("Multi");
    setLayer(multi, kTexSlotBase1, "Base");
    setLayer(multi, kTexSlotMultiply1, "Mult");
    setLayer(multi, kTexSlotBase2, "Gone");    // no Mask: the second layer set empties
    // A scale away from 1 shows that emptying a layer resets its numbers as well as its name.
    multi->layers[kTexSlotBase2].scale[0] = 3;
    TextureTrick* blendOnly = textureTrick("BlendOnly");
    // With Blend alone, the trick's own name becomes the base layer, and the result does not count
    // as multi-textured.
    setLayer(blendOnly, kTexSlotBlend, "Detail");
    TextureTrick* water = textureTrick("Water");
    // Fancy water is exempt from the rule that empties the second layer set when Mask is missing:
    // "Deep" survives here, while "Gone" in the trick above does not.
    water->objFlags = kObjFancyWater;
    setLayer(water, kTexSlotBlend, "Ripple");
    setLayer(water, kTexSlotBase2, "Deep");
    // These three names are not textures. "texture_name_here" and "NONE" leave the layer empty,
    // and "SWAPPABLE" marks it to be filled later.
    setLayer(water, kTexSlotMultiply1, "texture_name_here");
    setLayer(water, kTexSlotCubeMap, "NONE");
    setLayer(water, kTexSlotAddGlow1, "SWAPPABLE");
    TextureTrick* knobs = textureTrick("Knobs");
    // One non-zero fade value is enough to raise the fade bits.
    knobs->fade[1] = 1;
    knobs->flags = kTexNoRandomAddGlow | kTexFullBright;
    // Switched on with all three colour bytes at 0, which the load turns off again. The Glow trick
    // below has one non-zero byte and keeps its setting.
    knobs->color3On = 1;
    knobs->specularColor1[1] = 9;
    // A zero second exponent takes over the first, so both working values come out the same, 16.
    // The second specular colour is filled from the first in the same way.
    knobs->specularExponent2 = 0;
    // The field gets its own heap copy, not a pointer to a literal.
    knobs->surface = strdup("Slippery");
    TextureTrick* glow = textureTrick("Glow");
    // The old tint flag conflicts with the DualColor1 layer set below, which is reported with the
    // name of that texture.
    glow->flags = kTexAlwaysAddGlow | kTexOldTint;
    glow->color3On = 1;
    glow->color3[2] = 4;
    setLayer(glow, kTexSlotDualColor1, "Tint");
    // The fake service answers 300 for this name. That is above the limit, so it is reported and
    // the surface bit ends at 0, where Slippery keeps its 12.
    glow->surface = strdup("Huge");
    g_nextTexTricks = {dual, bumpy, multi, blendOnly, water, knobs, glow};
    trickLoad();

    EXPECT_STREQ(dual->name, "texture_library/Veraviri/DualOnly");
    EXPECT_STREQ(dual->layers[kTexSlotBlend].name, "DualTex");
    EXPECT_EQ(dual->layers[kTexSlotDualColor1].name, nullptr);
    EXPECT_EQ(dual->blendType, kBlendColorBlendDual);
    // Compared as a whole: having a second texture alone does not raise the blend bits that Multi
    // gets.
    EXPECT_EQ(dual->internalFlags, kTexTrickMultiTex);
    // First the 0.8 is copied to all three components, then each is multiplied by 0.25, giving
    // 0.2. The diffuse values go from 1 to 0.5.
    EXPECT_FLOAT_EQ(dual->ambientScaleVec[2], 0.2f);
    EXPECT_FLOAT_EQ(dual->diffuseScaleVec[0], 0.5f);

    EXPECT_STREQ(bumpy->layers[kTexSlotBlend].name, "white");
    EXPECT_EQ(bumpy->blendType, kBlendBumpColorBlendDual);
    EXPECT_FLOAT_EQ(bumpy->ambientScaleVec[0], 1.0f);   // a bump map keeps the lighting

    EXPECT_EQ(multi->internalFlags, kTexTrickMultiTex | kTexTrickBlendBits);
    EXPECT_EQ(multi->layers[kTexSlotBase2].name, nullptr);
    EXPECT_EQ(multi->layers[kTexSlotBase2].scale[0], 1.0f);
    // Unlike Bumpy, this trick gets no "white" here: its Multiply1 layer does not call for a
    // filled Blend layer.
    EXPECT_EQ(multi->layers[kTexSlotBlend].name, nullptr);

    EXPECT_STREQ(blendOnly->layers[kTexSlotBase1].name, "BlendOnly");
    EXPECT_EQ(blendOnly->internalFlags, 0u);

    EXPECT_STREQ(water->layers[kTexSlotBase2].name, "Deep");
    EXPECT_EQ(water->layers[kTexSlotMultiply1].name, nullptr);
    EXPECT_EQ(water->layers[kTexSlotCubeMap].name, nullptr);
    EXPECT_EQ(water->layers[kTexSlotAddGlow1].swappable, 1);

    EXPECT_EQ(knobs->internalFlags & kTexTrickFade, kTexTrickFade);
    // Without random glow both ends of the range are 255 and the base is 0; the flag for constant
    // glow raises the base to 255 instead.
    EXPECT_EQ(knobs->minAddGlow, 255);
    EXPECT_EQ(knobs->maxAddGlow, 255);
    EXPECT_EQ(knobs->baseAddGlow, 0);
    EXPECT_EQ(knobs->color3On, 0);   // all three bytes 0
    EXPECT_EQ(knobs->objFlags & kObjFullBright, kObjFullBright);
    EXPECT_EQ(knobs->specularColor2[1], 9);
    EXPECT_FLOAT_EQ(knobs->specularExponentWork[0], 16.0f);
    EXPECT_FLOAT_EQ(knobs->specularExponentWork[1], 16.0f);
    EXPECT_EQ(knobs->surfaceBit, 12);

    EXPECT_EQ(glow->baseAddGlow, 255);
    EXPECT_EQ(glow->color3On, 1);
    EXPECT_EQ(glow->surfaceBit, 0);
    EXPECT_TRUE(errors.saw("Trick Glow is flagged as \"OldTint\", but has a DualColor texture (Tint)."));
    EXPECT_TRUE(errors.saw("Surface bit Huge added that's greater than 256."));
}

TEST_F(TrickTest, TextureFlagsFromNames) {
    struct Case {
        const char* name;
        uint32_t given;
        // The given flags survive, and those derived from the name are added. A character folder
        // clamps each axis that has no explicit repeat: RepeatT on Enemies/Skin.tga leaves only
        // ClampS to add. Suffixes must match in full, so "rock_name" is no normal map although it
        // contains "_n", and a "cubemap" at the start of the name does not count.
        uint32_t expected;
    } cases[] = {
        {"texture_library/PLAYERS/chest_bump.texture", 0, kTexClampS | kTexClampT | kTexIsBumpMap},
        {"texture_library/players/chest_bump", kTexRepeatS, kTexRepeatS | kTexClampT | kTexIsBumpMap},
        {"Enemies/Skin.tga", kTexRepeatT, kTexRepeatT | kTexClampS},
        {"npcs/face_n", 0, kTexClampS | kTexClampT | kTexNormalMapBits},
        {"rock_NS", 0, kTexNormalMapBits},
        {"rock_normal.dds", kTexJpeg, kTexJpeg | kTexNormalMapBits},
        {"sky_cubemap3", 0, kTexCubemap},
        {"sky_cubemap6", 0, 0},
        {"cubemap_front", 0, 0},
        {"rock_name", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(trickTexFlagsFromName(c.name, c.given), c.expected) << c.name;
}

TEST_F(TrickTest, TextureTricksAreFoundByNameOrEnclosingFolder) {
    TextureTrick* brick = textureTrick("Brick");
    brick->flags = kTexRepeatS;
    // The trailing slash makes this a folder trick, which serves textures below that folder that
    // have no trick of their own.
    TextureTrick* city = textureTrick("/WORLD/City/");
    city->flags = kTexNoMip;
    TextureTrick* world = textureTrick("WORLD/");
    g_nextTexTricks = {brick, city, world};
    trickLoad();
    uint32_t flags = 0;
    // The file's own name is tried before its folders, so Brick wins over the City trick that
    // encloses it.
    EXPECT_EQ(trickFromTextureName("texture_library/WORLD/City/brick.texture", &flags), brick);
    EXPECT_EQ(flags, kTexRepeatS);
    // The part from "#" on is ignored for the match, and a caller that does not need the flags may
    // pass null.
    EXPECT_EQ(trickFromTextureName("texture_library/WORLD/City/Brick#2.texture", nullptr), brick);
    // Both folder tricks enclose this path; the nearer one is chosen.
    EXPECT_EQ(trickFromTextureName("texture_library/world/city/wall.texture", &flags), city);
    EXPECT_EQ(flags, kTexNoMip);
    // Park has no trick, so the search climbs to WORLD. The clamp flags come from the PLAYERS
    // folder in the path, not from the trick.
    EXPECT_EQ(trickFromTextureName("texture_library/WORLD/Park/PLAYERS/bench.texture", &flags), world);
    EXPECT_EQ(flags, kTexClampS | kTexClampT);
    EXPECT_EQ(trickFromTextureName("texture_library/GUI/button.texture", &flags), nullptr);
    // The flags are written even when no trick is found, so the value left by the call before does
    // not linger.
    EXPECT_EQ(flags, 0u);
}

TEST_F(TrickTest, CompositesWaitForTheirLayersWhileDataStreams) {
    TextureTrick* ready = textureTrick("Ready");
    setLayer(ready, kTexSlotBase1, "BaseA");
    // Neither this name nor the swappable one below is among the known textures, yet the composite
    // is built: such names are not waited for.
    setLayer(ready, kTexSlotBlend, "%skip");
    setLayer(ready, kTexSlotMultiply1, "swappable_x");
    TextureTrick* waiting = textureTrick("Waiting");
    setLayer(waiting, kTexSlotBase1, "BaseB");
    // The base layer exists, so the fallback texture alone is what holds this trick back.
    waiting->fallback.useFallback = 1;
    trickSetString(&waiting->fallback.base, "LateFallback");
    TextureTrick* self = textureTrick("SelfNamed");
    setLayer(self, kTexSlotBase1, "Self");   // a prefix of its own name: no composite
    g_nextTexTricks = {ready, waiting, self};
    g_textures = {"BaseA", "BaseB", "white"};
    g_staging = true;
    trickLoad();
    trickCreateTextures();
    EXPECT_EQ(g_composites, std::vector<std::string>{"Ready"});
    EXPECT_TRUE(trickIsDelayed(waiting));
    EXPECT_FALSE(trickIsDelayed(ready));
    // A second pass finds the same trick still waiting and must not add it to the list twice.
    trickCreateTextures();
    EXPECT_EQ(trickDelayedCount(), 1);   // listed once

    // Each stage checks the list again. The fallback is still missing at stage 2, so nothing
    // leaves; it exists by stage 3 and the composite is built then.
    trickOnLWCAdvanceStage(2);
    EXPECT_EQ(trickDelayedCount(), 1);
    g_textures.insert("LateFallback");
    trickOnLWCAdvanceStage(3);
    EXPECT_EQ(trickDelayedCount(), 0);
    EXPECT_EQ(g_composites.back(), "Waiting");

    // Once the data is complete a missing layer is an error; stage 4 drops the list.
    g_staging = false;
    // Set directly on the loaded record, so the new layer is seen by the next pass without a
    // reload.
    setLayer(waiting, kTexSlotMask, "NoSuchMask");
    trickCreateTextures();
    EXPECT_TRUE(errors.saw("Texture Trick \"Waiting\" references missing texture \"NoSuchMask\"."));
    g_staging = true;
    // The same missing mask as before, but while data streams it puts the trick on the waiting
    // list and is not reported as an error.
    trickCreateTextures();
    EXPECT_EQ(trickDelayedCount(), 1);
    // The mask has still not turned up, so this shows that the list is dropped and not resolved.
    trickOnLWCAdvanceStage(4);
    EXPECT_EQ(trickDelayedCount(), 0);
}

TEST_F(TrickTest, ReloadsRunNewestFirstOnceEachAndRefreshEverything) {
    g_nextTricks = {objectTrick("Old")};
    trickLoad();
    // Read from the back: a, then c, which is skipped for its underscore folder, then the two b
    // entries as one, then a again. Only neighbouring repeats collapse, so a.txt is loaded twice.
    for (const char* p : {"tricks/a.txt", "tricks/b.txt", "tricks/b.txt", "tricks/_hidden/c.txt", "tricks/a.txt"}) {
        trickQueueReload(p);
    }
    // Blocking postpones the work without losing it: the queue is intact when the block is lifted.
    trickSetReloadsBlocked(true);
    trickCheckReloads();
    EXPECT_TRUE(g_reloaded.empty());
    trickSetReloadsBlocked(false);
    // The first reload takes this record and the other two get nothing, but "New" must still be
    // found at the end.
    g_nextTricks = {objectTrick("New")};
    trickCheckReloads();
    EXPECT_EQ(g_reloaded, (std::vector<std::string>{"tricks/a.txt", "tricks/b.txt", "tricks/a.txt"}));
    EXPECT_NE(trickFromObjectName("New", nullptr), nullptr);
    const std::vector<std::string> steps = {"textures", "caches", "gfxtree", "lods", "world", "entities", "worlddraw"};
    // All seven refresh steps run after each of the three reloaded files, 21 calls in total, and
    // not once for the batch.
    ASSERT_EQ(g_calls.size(), 3 * steps.size());
    EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 7), steps);
    ASSERT_FALSE(g_screen.empty());
    EXPECT_EQ(g_screen.back(), "Tricks reloaded (0 LODs/0.0K tris)");

    g_reloadSucceeds = false;
    g_calls.clear();
    trickQueueReload("tricks/broken.txt");
    trickCheckReloads();
    EXPECT_TRUE(errors.saw("Error reloading trick file: tricks/broken.txt"));
    EXPECT_EQ(g_screen.back(), "Error reloading trick file: tricks/broken.txt\n.");
    // A failed reload stops before the refresh, so none of the steps run.
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TrickTest, EqualTricksIgnoreFileAndName) {
    TrickInfo* a = objectTrick("A", "tricks/one.txt");
    TrickInfo* b = objectTrick("B", "tricks/two.txt");
    // Each trick gets an animation object of its own, so equality has to compare the contents and
    // not the pointers.
    for (TrickInfo* t : {a, b}) {
        t->lodFar = 300;
        eaPush(&t->stAnims, stAnimCreate("Flow", 1, 2, kStAnimPingPong));
    }
    TrickInfo* c = objectTrick("C");
    c->lodFar = 300;
    // Apart from the name, this differs from the first trick in a single flag of a nested record,
    // which must be enough to make them unequal.
    eaPush(&c->stAnims, stAnimCreate("Flow", 1, 2, kStAnimFrameSnap));
    g_nextTricks = {a, b, c};
    trickLoad();
    EXPECT_TRUE(trickEqual(a, b));
    EXPECT_FALSE(trickEqual(a, c));
    b->sortBias = 1;
    EXPECT_FALSE(trickEqual(a, b));
}

TEST_F(TrickTest, TextureScrollsTakeBonesZeroAndOneOfTheirAnimation) {
    vtrtest::AnimFileDesc desc;
    desc.baseName = "TSCROLL/FLOW";
    vtrtest::AnimTrackDesc track;
    // The only track is for bone 1, so slot 0 of the trick's pair stays null while slot 1 is
    // filled. A reader must check each slot by itself.
    track.boneId = 1;
    track.flags = kAnimRotFull;
    track.rotations = {{0, 0, 0, 1}};
    desc.tracks = {track};
    dir.write("player_library/animations/TSCROLL/FLOW.anim", vtrtest::animWriteFile(desc));
    TrickInfo* flowing = objectTrick("Flowing");
    // Written in lower case while the file on disk is in upper case, so the lookup may not depend
    // on case.
    eaPush(&flowing->stAnims, stAnimCreate("flow", 1, 1, 0));
    TrickInfo* dry = objectTrick("Dry");
    eaPush(&dry->stAnims, stAnimCreate("Nothing", 1, 1, 0));
    g_nextTricks = {flowing, dry};
    trickLoad();
    EXPECT_EQ(flowing->node.flags2, kTrickDerivedStAnim);
    EXPECT_EQ(flowing->stAnims[0]->btTex[0], nullptr);
    ASSERT_NE(flowing->stAnims[0]->btTex[1], nullptr);
    // The derived bit depends on the animation being found, not on the trick merely asking for
    // one.
    EXPECT_EQ(dry->node.flags2, 0u);
    EXPECT_TRUE(errors.saw("Can't find anim: player_library/animations/tscroll/Nothing.anim"));
}

}  // namespace
