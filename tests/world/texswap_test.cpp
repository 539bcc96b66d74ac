// Def texture swaps and their kind checks, text-on-texture parameters and the binding of a def's
// replacement textures, and the texture-library index with the minimap picture of duplicates.
#include "world/texswap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "anim/trick.h"
#include "core/earray.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/texlibindex.h"
#include "world/worldservices.h"

namespace {

using vtrtest::kitCube;

// These are OpenGL's own numbers for its bind targets. The refusal message prints them in
// hexadecimal, so the expected texts below contain 0x0DE1 and 0x84F5.
constexpr uint32_t kTarget2D = 0x0DE1;
constexpr uint32_t kTargetCube = 0x8513;
constexpr uint32_t kTargetRect = 0x84F5;

// What the texture doubles hand out: a texture is its flag word and bind target, a binding its
// base texture.
struct FakeTex {
    uint32_t flags;
    uint32_t target;
};
struct FakeBind {
    FakeTex* base;
};

// Bindings hold pointers to the textures in this map, and tests compare those addresses. std::map
// keeps its elements in place when others are added, which a vector would not.
std::map<std::string, FakeTex> g_textures;
std::map<std::string, FakeBind> g_binds;
std::vector<std::string> g_calls;
// The white binding answers for an unknown binding and the white texture for an unknown texture
// name. They are separate objects, so this binding has no base.
FakeBind g_white{nullptr};
FakeTex g_whiteTex{0, kTarget2D};
FakeTex g_wordsBase{0, kTarget2D};
// Four bindings handed out in turn, so that the results of two calls in a row have different
// addresses and a replaced binding can be told from a kept one.
FakeBind g_words[4];
int g_wordsMade;
std::vector<std::string> g_params;
std::string g_layout;

BasicTexture* asTex(FakeTex* t) {
    // These casts hold as long as the code under test treats the pointers as opaque handles. The
    // fields are read by the doubles alone, after casting back.
    return reinterpret_cast<BasicTexture*>(t);
}
TexBind* asBind(FakeBind* b) {
    return reinterpret_cast<TexBind*>(b);
}
const FakeTex* fromTex(const BasicTexture* t) {
    return reinterpret_cast<const FakeTex*>(t);
}
FakeBind* fromBind(TexBind* b) {
    return reinterpret_cast<FakeBind*>(b);
}

void installTextures() {
    WorldTextureServices t;
    // An unknown name gives null, which the swap code must cope with. The name itself must not be
    // null, because the map lookup builds a std::string from it.
    t.find = [](const char* name) -> BasicTexture* {
        auto it = g_textures.find(name);
        return it == g_textures.end() ? nullptr : asTex(&it->second);
    };
    t.findComposite = [](const char* name) -> TexBind* {
        auto it = g_binds.find(name);
        return it == g_binds.end() ? nullptr : asBind(&it->second);
    };
    t.flags = [](const BasicTexture* tex) { return fromTex(tex)->flags; };
    t.bindTarget = [](const BasicTexture* tex) { return fromTex(tex)->target; };
    t.bindBase = [](const TexBind* b) { return asTex(reinterpret_cast<const FakeBind*>(b)->base); };
    // Unlike find, loading by name does not return null: an unknown name gets the white texture.
    // The flags are logged, the last argument is ignored.
    t.loadByName = [](const char* name, int useFlags, int) {
        g_calls.push_back("load " + std::string(name) + " " + std::to_string(useFlags));
        auto it = g_textures.find(name);
        return asTex(it == g_textures.end() ? &g_whiteTex : &it->second);
    };
    t.bindLoadLayers = [](TexBind* b, int useFlags, int) {
        // The call passes a pointer and no name, so the binding is searched by address to log
        // which one was loaded. A binding from outside the map, such as the white one, leaves no
        // line.
        for (auto& [name, bind] : g_binds)
            if (&bind == fromBind(b))
                g_calls.push_back("layers " + name + " " + std::to_string(useFlags));
    };
    t.whiteBind = [] { return asBind(&g_white); };
    t.wordsGetTexture = [](const DefTexWordParams* p, int useFlags, int) {
        // Layout and parameters are copied into globals because the test looks at them after the
        // call. A null layout becomes empty text, while the parameters themselves must be strings
        // and never null.
        g_layout = p->layoutName ? p->layoutName : "";
        g_params.clear();
        for (int i = 0; i < eaSize(&p->parameters); ++i)
            g_params.emplace_back(p->parameters[i]);
        g_calls.push_back("words " + std::to_string(useFlags));
        // The index wraps after four bindings, so a test that asks for a fifth would meet the
        // first one again.
        FakeBind* b = &g_words[g_wordsMade++ % 4];
        b->base = &g_wordsBase;
        return asBind(b);
    };
    t.wordsFreeTexture = [](TexBind* b) {
        // Ownership is decided by address: a binding made by the words double is logged and
        // reported as freed, and any other returns false and leaves no line.
        for (FakeBind& w : g_words)
            if (&w == fromBind(b)) {
                g_calls.push_back("free words");
                return true;
            }
        return false;
    };
    worldSvcSetTextures(t);
}

class TexSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_textures = {
            {"brick", {0, kTarget2D}},
            {"tile", {0, kTarget2D}},
            {"rect", {0, kTargetRect}},
            {"sky_cube", {kTexCubemap, kTargetCube}},
            {"glass_cube", {kTexCubemap, kTargetCube}},
        };
        // The textures must be filled before the bindings, which take their addresses. The
        // operator[] used here would quietly add an empty texture for a misspelt name.
        g_binds = {
            {"chrome", {&g_textures["sky_cube"]}}, {"mirror", {&g_textures["glass_cube"]}},
            {"plaster", {&g_textures["brick"]}},   {"bare", {nullptr}},
            {"oddtarget", {&g_textures["rect"]}},
        };
        g_calls.clear();
        g_params.clear();
        // Counting restarts for each test, so the first words binding is g_words[0] wherever a
        // test compares against it.
        g_wordsMade = 0;
        installTextures();
    }
    void TearDown() override {
        worldSvcSetTextures({});
        texLibraryIndexResetForTests();
    }

    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
};

TEST_F(TexSwapTest, CreateChecksThatTheKindsAgree) {
    // With composite 0 the names are textures, with 1 they are bindings judged by their base. So
    // chrome, over sky_cube, cannot become plaster, over brick, while plaster may become oddtarget
    // although brick may not become rect.
    struct Case {
        const char* source;
        const char* dest;
        int composite;
        bool made;
        const char* error;  // a piece of the report when refused
    } cases[] = {
        {nullptr, "tile", 0, false, nullptr},
        {"brick", nullptr, 0, false, nullptr},
        {"brick", "", 0, true, nullptr},
        {"brick", "tile", 0, true, nullptr},
        {"brick", "unknown", 0, true, nullptr},
        {"sky_cube", "glass_cube", 0, true, nullptr},
        {"sky_cube", "brick", 0, false,
         "TexSwap Error: Cannot swap a cubemap texture 'sky_cube' with a non-cubemap texture "
         "'brick'"},
        {"brick", "sky_cube", 0, false,
         "TexSwap Error: Cannot swap a non-cubemap texture 'brick' with a cubemap texture "
         "'sky_cube'"},
        {"brick", "rect", 0, false,
         "TexSwap Error: OpenGL bind target for target texture 'brick' (0x0DE1) does not match "
         "swap texture 'rect' "
         "(0x84F5)"},
        {"chrome", "mirror", 1, true, nullptr},
        {"chrome", "plaster", 1, false, "Cannot swap a cubemap texture 'chrome'"},
        {"plaster", "oddtarget", 1, true, nullptr},  // bind targets are not compared for bindings
        {"chrome", "bare", 1, true, nullptr},        // a binding without a base is not checked
        {"chrome", "nowhere", 1, true, nullptr},
    };
    for (const Case& c : cases) {
        errors.clear();
        TexSwap* swap = createTexSwap(c.source, c.dest, c.composite);
        // The null checks are needed because a std::string cannot be built from a null pointer,
        // and the first two cases pass one.
        const std::string what =
            std::string(c.source ? c.source : "(null)") + " -> " + (c.dest ? c.dest : "(null)");
        // A refusal because of a null name is silent; a refusal because the kinds differ also
        // leaves a report. An empty or unknown replacement name is accepted.
        EXPECT_EQ(swap != nullptr, c.made) << what;
        if (c.error)
            EXPECT_TRUE(errors.saw(c.error)) << what;
        else
            EXPECT_EQ(errors.count(), 0u) << what;
        if (!swap) continue;
        EXPECT_STREQ(swap->source, c.source);
        // Here the addresses are compared, not the texts. The swap must not point into the
        // caller's string, which may go away before it does.
        EXPECT_NE(swap->source, c.source) << "an own copy";
        EXPECT_STREQ(swap->dest, c.dest);
        EXPECT_EQ(swap->composite, c.composite);
        destroyTexSwap(swap);
    }

    TexSwap* found = createTexSwap("brick", "tile", 0);
    // Creation looks up both names and keeps the results in the swap, so it holds the texture
    // pointers as well as the names.
    EXPECT_EQ(found->sourceTex, &g_textures["brick"]);
    EXPECT_EQ(found->destTex, &g_textures["tile"]);
    TexSwap* copy = copyTexSwap(found);
    // A copy has its own strings but the same looked-up textures. Either of the two can therefore
    // be destroyed first.
    EXPECT_NE(copy->dest, found->dest);
    EXPECT_STREQ(copy->dest, "tile");
    EXPECT_EQ(copy->destTex, found->destTex);
    destroyTexSwap(found);
    destroyTexSwap(copy);
    // With composite 1 the names are searched among the bindings, where neither brick nor tile
    // exists. The swap is made all the same, with null pointers.
    TexSwap* later = createTexSwap("brick", "tile", 1);
    EXPECT_EQ(later->sourceTex, nullptr) << "not found yet, still made";
    destroyTexSwap(later);
}

TEST_F(TexSwapTest, CopiedDefsGetSwapsOfTheirOwn) {
    GroupDef* def = kitCube("grpVeraviri", 1);
    // The def takes over the swaps pushed here: the test does not destroy them itself, and
    // groupDefFreeTexSwaps does so below.
    eaPush(&def->texSwaps, createTexSwap("brick", "tile", 0));
    eaPush(&def->texSwaps, createTexSwap("chrome", "mirror", 1));
    GroupDef* dup = groupDefDuplicate(def);
    ASSERT_EQ(eaSize(&dup->texSwaps), 2);
    EXPECT_NE(dup->texSwaps[0], def->texSwaps[0]);
    EXPECT_STREQ(dup->texSwaps[1]->source, "chrome");
    // The original's swaps are freed before the duplicate's are read again. Had the duplicate
    // shared them, the last check would read freed memory.
    groupDefFreeTexSwaps(def);
    EXPECT_EQ(def->texSwaps, nullptr);
    EXPECT_STREQ(dup->texSwaps[0]->dest, "tile");
}

TEST_F(TexSwapTest, TexWordParametersKeepTheirPlaces) {
    GroupDef* def = kitCube("grpSign", 2);
    groupDefSetProperty(def, "TexWordLayout", "Signs/Diner");
    groupDefSetProperty(def, "TexWordParam1", "Open");
    groupDefSetProperty(def, "TexWordParam3", "24 hours");
    groupDefSetProperty(def, "TexWordParam11", "beyond the ten");
    groupDefSetTexWords(def);
    EXPECT_EQ(g_layout, "Signs/Diner");
    // The number in the property name fixes the place: 1 and 3 fill the first and third, and the
    // skipped 2 becomes an empty string. The list ends at the highest number given, and 11 lies
    // beyond the ten that are read.
    EXPECT_EQ(g_params, (std::vector<std::string>{"Open", "", "24 hours"}));

    GroupDef* ten = kitCube("grpTen", 2);
    groupDefSetProperty(ten, "TexWordLayout", "Signs/Board");
    groupDefSetProperty(ten, "TexWordParam10", "last");
    groupDefSetTexWords(ten);
    // One property at place 10 is enough to stretch the list to ten entries, with nine empty ones
    // before it. The size is asserted since index 9 is read next.
    ASSERT_EQ(g_params.size(), 10u);
    EXPECT_EQ(g_params[9], "last");
    EXPECT_EQ(g_params[0], "");
}

TEST_F(TexSwapTest, TexWordsBindTheLayoutAndFreeTheOldOne) {
    GroupDef* def = kitCube("grpSign", 2);
    groupDefSetProperty(def, "TexWordLayout", "Signs/Diner");
    groupDefSetTexWords(def);
    // The def had no replacement texture set. The layout alone turns the flag on, and the binding
    // it produced supplies both compositeTex and baseTex.
    EXPECT_TRUE(def->stateFlags & kGroupStateReplaceTex0);
    EXPECT_EQ(def->compositeTex, asBind(&g_words[0]));
    EXPECT_EQ(def->baseTex, asTex(&g_wordsBase));
    EXPECT_EQ(g_calls, std::vector<std::string>{"words 12"});
    EXPECT_FLOAT_EQ(def->lodFar, 10 * def->radius) << "no far distance: ten radii";

    g_calls.clear();
    groupDefSetTexWords(def);
    EXPECT_EQ(def->compositeTex, asBind(&g_words[1]));
    // The new binding is made before the old one is freed, so the two exist side by side for a
    // moment and the def ends up with the second.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"words 12", "free words"}));

    g_calls.clear();
    groupDefFree(def, false);
    EXPECT_EQ(g_calls, std::vector<std::string>{"free words"}) << "freeing the def frees its words";
}

TEST_F(TexSwapTest, ReplacementTexturesBindThroughTheSwaps) {
    GroupDef* def = kitCube("grpWall", 2);
    // A far distance that is already set must survive. Compare the words test above, where a def
    // without one is given ten times its radius.
    def->lodFar = 500;
    def->stateFlags |= kGroupStateReplaceTex0 | kGroupStateReplaceTex1;
    // The two places name different things: number 0 is looked up as a binding, number 1 as a
    // plain texture.
    groupSetString(&def->replaceTex[0], "plaster");
    groupSetString(&def->replaceTex[1], "tile");
    groupDefSetTexWords(def);
    EXPECT_EQ(def->compositeTex, asBind(&g_binds["plaster"]));
    EXPECT_EQ(def->baseTex, asTex(&g_textures["tile"]))
        << "replacement texture 1 wins over the binding's base";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layers plaster 12", "load tile 12"}));
    EXPECT_EQ(def->lodFar, 500);

    g_calls.clear();
    // The text "tile" stays in replaceTex[1]. With its flag cleared it is no longer loaded, so the
    // flag decides and not the string.
    def->stateFlags &= ~kGroupStateReplaceTex1;
    groupSetString(&def->replaceTex[0], "gone");
    groupDefSetTexWords(def);
    EXPECT_EQ(def->compositeTex, asBind(&g_white)) << "an unknown binding is the white one";
    // The white binding stands in without any loading of layers, and the cleared flag means no
    // texture load either.
    EXPECT_TRUE(g_calls.empty());

    GroupDef* fx = kitCube("grpSmoke", 1);
    // The type is recognised as an effect by its extension, in capitals here, so the case of the
    // letters does not matter.
    groupSetString(&fx->type, "fx/Street/Steam.FX");
    groupDefSetTexWords(fx);
    EXPECT_TRUE(fx->stateFlags & kGroupStateFx);
    EXPECT_EQ(fx->compositeTex, nullptr);
}

class TexLibraryTest : public TexSwapTest {
protected:
    void SetUp() override {
        // The base fixture's SetUp has to be called by hand, because this override replaces it.
        // Without it the texture doubles would be missing.
        TexSwapTest::SetUp();
        fileResetForTests();
        texLibraryIndexResetForTests();
        // The content is a single letter since the index goes by file names. The five files cover
        // a normal name, an underscore on the file, an underscore on the folder, another extension
        // and a file at the top level.
        dir.write("texture_library/Walls/Brick_Wall.texture", "x");
        dir.write("texture_library/Walls/_Draft.texture", "x");
        dir.write("texture_library/_Old/Moss.texture", "x");
        dir.write("texture_library/Walls/Notes.txt", "x");
        dir.write("texture_library/Roof.texture", "x");
    }
    void TearDown() override {
        TexSwapTest::TearDown();
        fileResetForTests();
    }
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
};

TEST_F(TexLibraryTest, TheIndexListsBaseNamesOutsideUnderscoreFolders) {
    struct Case {
        const char* name;
        bool listed;
    } cases[] = {
        {"brick_wall", true}, {"BRICK_WALL", true}, {"roof", true},   {"moss", false},
        {"_draft", false},    {"draft", false},     {"notes", false}, {"walls", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texLibraryIndexHas(c.name), c.listed) << c.name;

    // Files coming and going as the change watcher reports them.
    dir.write("texture_library/Walls/Tile.texture", "x");
    // The same call reports new and deleted files. It is given the path alone, and what is on disk
    // then decides whether the name is added or removed.
    texLibraryIndexFileChanged("texture_library/Walls/Tile.texture");
    EXPECT_TRUE(texLibraryIndexHas("tile"));
    std::remove(dir.file("texture_library/Walls/Tile.texture").c_str());
    // The file layer is reset between the delete and the report, so that the lookup behind the
    // report sees the file as gone.
    fileResetForTests();
    texLibraryIndexFileChanged("texture_library/Walls/Tile.texture");
    EXPECT_FALSE(texLibraryIndexHas("tile"));
    dir.write("texture_library/_New/Sand.texture", "x");
    texLibraryIndexFileChanged("texture_library/_New/Sand.texture");
    // The underscore rule holds for files that arrive later too, not just for the first listing.
    EXPECT_FALSE(texLibraryIndexHas("sand"));
}

TEST_F(TexLibraryTest, ADuplicatedVisTrayGetsItsMinimapPicture) {
    // The leading underscore is dropped and case is ignored before the library is asked:
    // "_Brick_Wall" finds the entry "brick_wall", and that lower-case form is what the property
    // holds.
    GroupDef* tray = kitCube("_Brick_Wall", 4);
    tray->contentFlags |= kGroupContentVisTray;
    GroupDef* copy = groupDefDuplicate(tray);
    ASSERT_NE(copy, nullptr);
    const PropertyEnt* p = groupDefFindProperty(copy, "MinimapTextureName");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->value, "brick_wall");
    EXPECT_EQ(p->kind, 0);
    // The flag has to be set along with the new property, since the source had neither properties
    // nor, therefore, a reason to carry it.
    EXPECT_TRUE(copy->contentFlags & kGroupContentProperties);
    EXPECT_EQ(tray->properties, nullptr) << "the source is left alone";

    struct Case {
        const char* what;
        const char* name;
        bool visTray;
        const char* ownPicture;
    } none[] = {
        {"not a vis tray", "Brick_Wall", false, nullptr},
        {"not in the library", "Stucco", true, nullptr},
        {"has a picture already", "Roof", true, "roof_custom"},
    };
    for (const Case& c : none) {
        GroupDef* src = kitCube(c.name, 1);
        if (c.visTray) src->contentFlags |= kGroupContentVisTray;
        if (c.ownPicture) groupDefSetProperty(src, "MinimapTextureName", c.ownPicture);
        // The target has a name of its own, and the source's name is the one looked up. In the
        // last case the source's own picture is not carried over by this call either.
        GroupDef* dst = kitCube(std::string("grp_") + c.name, 1);
        groupDefAddMinimapTexture(dst, src);
        EXPECT_EQ(groupDefFindProperty(dst, "MinimapTextureName"), nullptr) << c.what;
    }
}

}  // namespace
