// The texture library over ".texture" files in a scratch data folder, with the render queue
// inline on the recording GL table: names, loads by mode, cube faces, pausing, failures, the
// budget, RAW copies; the bindings derived from tricks; generated textures.
#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/gfxsettings.h"
#include "app/launcher.h"
#include "app/services.h"
#include "core/earray.h"
#include "entity/entclientsvc.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/conprint.h"
#include "platform/thread.h"
#include "protocol/mapservices.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texbind.h"
#include "renderer/texfile.h"
#include "renderer/texgen.h"
#include "renderer/texinstall.h"
#include "renderer/texlib.h"
#include "system/timing.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "texkit.h"
#include "texlibfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace textest;

// One image GL was given: its target and the texture bound to it then.
struct Image {
    GLenum target;
    GLuint texture;
    GLint level;
};
std::vector<Image>& images() {
    static std::vector<Image> list;
    return list;
}
GLuint g_bound2d = 0, g_boundCube = 0;
void GLAPIENTRY bindTexture(GLenum target, GLuint name) { (target == GL_TEXTURE_CUBE_MAP ? g_boundCube : g_bound2d) = name; }
bool isFace(GLenum t) { return t >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && t <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; }
void GLAPIENTRY compressedImage(GLenum t, GLint l, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*) {
    images().push_back({t, isFace(t) ? g_boundCube : g_bound2d, l});
}
void GLAPIENTRY texImage(GLenum t, GLint l, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
    images().push_back({t, isFace(t) ? g_boundCube : g_bound2d, l});
}

std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}
std::mutex g_consoleLock;
int countLines(const std::string& piece) {
    std::lock_guard<std::mutex> guard(g_consoleLock);
    int n = 0;
    for (const std::string& l : consoleLines()) n += l.find(piece) != std::string::npos;
    return n;
}

std::atomic<int64_t> g_ticks{0};
constexpr int64_t kTicksPerSecond = 1000;

class TexLib : public TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        images().clear();
        g_bound2d = g_boundCube = 0;
        rec_.backing.BindTexture = &bindTexture;
        rec_.backing.CompressedTexImage2DARB = &compressedImage;
        rec_.backing.TexImage2D = &texImage;
        g_ticks = 0;
        TimerClock clock{};
        clock.counter = [] { return g_ticks.load(); };
        clock.frequency = kTicksPerSecond;
        timerSetClock(&clock);
        {
            std::lock_guard<std::mutex> guard(g_consoleLock);
            consoleLines().clear();
        }
        conSetLinePrinter([](const char* text) {
            std::lock_guard<std::mutex> guard(g_consoleLock);
            consoleLines().push_back(text);
        });
    }
    void TearDown() override {
        TexLibFixture::TearDown();
        timerSetClock(nullptr);
    }

    void setSeconds(int64_t seconds) {
        g_ticks = seconds * kTicksPerSecond;
        texSetFrameStamp(uint32_t(seconds * int64_t(timerCpuSpeed())));
    }
    size_t uploadsOf(const BasicTexture* t) const {
        size_t n = 0;
        for (const Image& i : images()) n += t->id && i.texture == GLuint(t->id) && i.level == 0;
        return n;
    }

};

TEST_F(TexLib, NamesAreFoundWithoutFolderExtensionCaseOrBang) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "abc", 4, 4);
    ASSERT_EQ(texLoadHeaders(), 7);
    BasicTexture* brick = texFind("Brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_STREQ(brick->dirname, "Walls");
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"brick", true},           {"!Brick", true},  {"Brick.tga", true},         {"Walls/Brick.texture", true},
        {"BRICK.dds", true},       {"Brick.jpg", true}, {"Brick.TGA", false},       {"Brick.Texture", false}, {"Brick.bmp", false},
        {"texture_library/Walls/Brick.tga", true}, {"Bric", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(texFind(c.name) == brick, c.found) << c.name;

    char out[kTexNameMax];
    EXPECT_EQ(texNormalizeName("!a", out), kTexTga);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(texNormalizeName("Stone.TGA", out), 0u);
    EXPECT_STREQ(out, "Stone.TGA");
    EXPECT_EQ(texNormalizeName("Stone.tga", out), kTexTga);
    EXPECT_STREQ(out, "Stone");
    EXPECT_EQ(texFind("abc"), texFind("ABC"));
    EXPECT_NE(texFind("abc"), nullptr);
    // Every texture has a binding of its name whose base is that texture.
    TexBind* bind = texFindComposite("brick.tga");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->layers[0], brick);
    EXPECT_EQ(texWhiteBind()->layers[0], texWhite());
}

// The start-up scan over damaged headers: a header size below the header's own 32 bytes (the
// signed size's most negative value among them) is refused with its file's name before anything
// is taken from it, and the scan goes on to the next file.
TEST_F(TexLib, TheScanRefusesAHeaderSizeBelowTheHeader) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Zephra", 8, 8);
    for (const auto& [name, size] : {std::pair<const char*, uint32_t>{"Oruvane", 0x80000000u}, {"Tesmira", 0xFFFFFFFFu},
                                     {"Valdre", 16}}) {
        Bytes bytes = textureFile(Header{}, std::string("Walls/") + name, {}, ddsPayload(dxt(kFourDxt1), 4, 4, 1, counting(8)));
        put32(bytes, 0, size);
        writeFile(std::string("texture_library/Walls/") + name + ".texture", bytes);
    }
    ASSERT_EQ(texLoadHeaders(), 7);
    EXPECT_NE(texFind("Brick"), nullptr);
    EXPECT_NE(texFind("Zephra"), nullptr);
    for (const char* name : {"Oruvane", "Tesmira", "Valdre"}) {
        EXPECT_EQ(texFind(name), nullptr) << name;
        EXPECT_TRUE(errors_.saw(std::string(name) + ".texture'!  Header size")) << name;
    }
}

TEST_F(TexLib, UnknownNamesGiveWhiteAndLoadNothing) {
    ASSERT_GT(texLoadHeaders(), 0);
    EXPECT_EQ(texLoadByName("Nowhere", kTexLoadNowFromMain, kTexUseUi), texWhite());
    EXPECT_EQ(texBindLoadByName("Nowhere", kTexLoadNowFromMain, kTexUseUi), texWhiteBind());
    EXPECT_EQ(texLoadRaw("Nowhere", kTexLoadInBackground, 0), texWhite());
    texUnlockRaw(texWhite());
    texProcessFinishedLoads();
    EXPECT_TRUE(images().empty());
    EXPECT_EQ(texGlTotalBytes(), 0);
    EXPECT_EQ(texFind("Nowhere"), nullptr);
    EXPECT_EQ(texFindComposite("Nowhere"), nullptr);
}

TEST_F(TexLib, ModesLoadAtOnceInBackgroundOrOnlyRecordTheUse) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Tile", 8, 8);
    writeTex("Walls", "Moss", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* brick = texFind("Brick");

    texLoad(brick, kTexLoadUseOnly, kTexUseParticles, 0);
    EXPECT_EQ(brick->load_state[0], kTexNotLoaded);
    EXPECT_EQ(brick->use, kTexUseParticles);

    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    EXPECT_EQ(brick->load_state[0], kTexLoaded);
    ASSERT_NE(brick->id, 0);
    EXPECT_EQ(uploadsOf(brick), 1u);
    EXPECT_EQ(texGlTotalBytes(), 8 * 8 / 2);
    EXPECT_EQ(brick->memory[0], 32);

    // In the background it waits for the loader thread and the next take-over.
    geoLoaderStart();
    BasicTexture* tile = texFind("Tile");
    texLoad(tile, kTexLoadInBackground, 0, 0);
    texLoad(tile, kTexLoadInBackground, 0, 0);
    EXPECT_NE(tile->load_state[0], kTexNotLoaded);
    // A request at once for a texture already queued waits for that one load.
    texLoad(tile, kTexLoadNowFromMain, 0, 0);
    EXPECT_EQ(tile->load_state[0], kTexLoaded);
    EXPECT_EQ(uploadsOf(tile), 1u);
    EXPECT_EQ(tile->use, kTexUseDefault);
    EXPECT_EQ(texPendingLoads(), 0);

    // The foreground counter turns a background request into one served before texLoad returns.
    texForegroundBegin();
    BasicTexture* moss = texFind("Moss");
    texLoad(moss, kTexLoadInBackground, 0, 0);
    EXPECT_EQ(moss->load_state[0], kTexLoaded);
    texForegroundEnd();
    texForegroundEnd();  // never below 0
    texFree(moss, 0);
    EXPECT_EQ(moss->load_state[0], kTexNotLoaded);
    texLoad(moss, kTexLoadInBackground, 0, 0);
    geoLoaderStopForTests();
    texProcessFinishedLoads();
    EXPECT_EQ(moss->load_state[0], kTexLoaded);
}

TEST_F(TexLib, ConcurrentRequestsMakeOneLoad) {
    writeTex("Walls", "Brick", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* brick = texFind("Brick");
    geoLoaderStart();
    // A request from the loader side and one from the main thread race for the same copy.
    std::atomic<bool> posted{false};
    struct Arg {
        BasicTexture* t;
        std::atomic<bool>* done;
    } arg{brick, &posted};
    geoLoaderPost(
        [](void* p) {
            auto* a = static_cast<Arg*>(p);
            texLoad(a->t, kTexLoadNowFromLoader, kTexUseCharacter, 0);
            a->done->store(true);
        },
        &arg);
    texLoad(brick, kTexLoadInBackground, kTexUseCharacter, 0);
    while (!posted.load()) threadSleepMs(1);
    geoLoaderStopForTests();
    texProcessFinishedLoads();
    EXPECT_EQ(brick->load_state[0], kTexLoaded);
    EXPECT_EQ(uploadsOf(brick), 1u);
    EXPECT_EQ(texGlTotalBytes(), 32);
}

TEST_F(TexLib, FaceZeroOfACubeMapLoadsAllSixFacesUnderOneName) {
    for (int face = 0; face < 6; ++face) writeTex("Sky", "Town_cubemap" + std::to_string(face), 4, 4, kTexFileCubemap);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* face0 = texFind("Town_cubemap0");
    ASSERT_NE(face0, nullptr);
    EXPECT_EQ(face0->target, kGlTextureCubeMap);
    geoLoaderStart();
    texLoad(face0, kTexLoadInBackground, kTexUseEditor, 0);  // face 0 is loaded at once
    EXPECT_EQ(face0->load_state[0], kTexLoaded);
    geoLoaderStopForTests();
    texProcessFinishedLoads();
    std::vector<GLenum> targets;
    for (const Image& i : images()) {
        EXPECT_EQ(i.texture, GLuint(face0->id));
        targets.push_back(i.target);
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<GLenum>{0x8515, 0x8516, 0x8517, 0x8518, 0x8519, 0x851A}));
    for (int face = 1; face < 6; ++face) {
        BasicTexture* t = texFind(("Town_cubemap" + std::to_string(face)).c_str());
        EXPECT_EQ(t->id, face0->id);
        EXPECT_EQ(t->target, 0x8515u + uint32_t(face));
        EXPECT_EQ(t->cube_face, face);
        EXPECT_TRUE(t->trick_flags & kTexClampS);
    }
}

TEST_F(TexLib, PausedBackgroundLoadsWaitForTheFlush) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Tile", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    geoLoaderStart();
    texPauseBackgroundLoads();
    BasicTexture* brick = texFind("Brick");
    BasicTexture* tile = texFind("Tile");
    texLoad(brick, kTexLoadInBackground, 0, 0);
    texLoad(tile, kTexLoadInBackgroundAlways, 0, 0);
    for (int i = 0; i < 20; ++i) {
        threadSleepMs(1);
        texProcessFinishedLoads();
    }
    EXPECT_EQ(brick->load_state[0], kTexLoading);
    EXPECT_TRUE(images().empty());
    texFlushBackgroundLoads();
    EXPECT_EQ(brick->load_state[0], kTexLoaded);
    EXPECT_EQ(tile->load_state[0], kTexLoaded);
    EXPECT_EQ(countLines("loading 2 textures"), 1);
    // Loading goes on after the pause.
    texFree(brick, 0);
    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    EXPECT_EQ(brick->load_state[0], kTexLoaded);
}

TEST_F(TexLib, ADeletedFileDrawsWhiteReportedOnceAndKeepsItsRecord) {
    const std::string path = writeTex("Walls", "Brick", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    texLoadBuiltins();
    BasicTexture* white = texWhite();
    const int whiteId = white->id;
    ASSERT_NE(whiteId, 0);
    BasicTexture* brick = texFind("Brick");
    std::filesystem::remove(path);
    EXPECT_EQ(texDemandLoad(brick), whiteId);  // background: white meanwhile
    texProcessFinishedLoads();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texDemandLoad(brick), whiteId);
    EXPECT_EQ(countLines("Missing/bad texture Brick"), 1);
    // The record is still the texture's: its table key, folder and white's GL name untouched.
    EXPECT_EQ(texFind("Brick"), brick);
    EXPECT_STREQ(brick->name, "Brick");
    EXPECT_STREQ(brick->dirname, "Walls");
    EXPECT_EQ(brick->actual, white);
    EXPECT_EQ(brick->id, 0);
    texFree(brick, 0);
    EXPECT_EQ(white->id, whiteId);
    EXPECT_EQ(white->load_state[0], kTexLoaded);
}

TEST_F(TexLib, RawCopiesStayWhileHeldAndWhiteStaysAlways) {
    writeTex("Ui", "Cursor", 4, 4);
    ASSERT_GT(texLoadHeaders(), 0);
    texLoadBuiltins();
    setSeconds(1);
    BasicTexture* cursor = texLoadRaw("Cursor", kTexLoadNowFromMain, kTexUseEditor);
    ASSERT_EQ(cursor->load_state[1], kTexLoaded);
    ASSERT_NE(cursor->raw_info, nullptr);
    EXPECT_EQ(cursor->raw_info->format, kTexFmtDdsWhole);
    EXPECT_EQ(cursor->raw_refs, 1);
    setSeconds(100000);
    texUnloadByBudget();
    texFree(cursor, 1);
    EXPECT_EQ(cursor->load_state[1], kTexLoaded);
    texUnlockRaw(cursor);
    texUnloadByBudget();
    EXPECT_EQ(cursor->load_state[1], kTexNotLoaded);
    EXPECT_EQ(cursor->raw_info, nullptr);
    // The white texture's RAW copy is permanent.
    BasicTexture* white = texWhite();
    white->raw_refs = 0;
    texFree(white, 1);
    EXPECT_EQ(white->load_state[1], kTexLoaded);
    EXPECT_EQ(texRawTotalBytes(), white->memory[1]);
}

TEST_F(TexLib, BudgetFreesExpiredCopiesEveryFifteenSecondsOrEarliestExpiryFirstWhenOver) {
    for (const char* n : {"A", "B", "C", "D"}) writeTex("World", std::string("Tex") + n, 512, 512);
    ASSERT_GT(texLoadHeaders(), 0);
    texSetPhysicalMemoryForTests(uint64_t(8) * 1024 * 1024 * 1024);
    setSeconds(1);
    texUnloadByBudget();  // computes the budget (an eighth, at most 256 MB) and arms the full pass
    ASSERT_EQ(texBudgetBytes(), int64_t(256) * 1024 * 1024);
    BasicTexture* t[4];
    for (int i = 0; i < 4; ++i) t[i] = texFind((std::string("Tex") + char('A' + i)).c_str());
    auto loaded = [&](int i) { return t[i]->load_state[0] == kTexLoaded; };
    // Keep time with use 0x20: 2 x 5 s. Loading D at 30 s takes over a load, which runs the
    // full pass armed for 16 s: A, B and C (used at 2, 3, 4) have expired and go; D stays.
    const int usedAt[4] = {2, 3, 4, 30};
    for (int i = 0; i < 4; ++i) {
        setSeconds(usedAt[i]);
        texLoad(t[i], kTexLoadNowFromMain, 0, 0);
    }
    EXPECT_FALSE(loaded(0) || loaded(1) || loaded(2));
    EXPECT_TRUE(loaded(3));
    // Used again at 32 to 34; at 44 A, B and D have expired, but under budget only the full
    // pass (next at 45) frees them.
    for (int i = 0; i < 3; ++i) {
        setSeconds(32 + i);
        texLoad(t[i], kTexLoadNowFromMain, 0, 0);
    }
    setSeconds(44);
    texUnloadByBudget();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(loaded(i)) << i;
    // Over a budget of two and a half textures: earliest expiry first (D at 40, A at 42) until
    // within it.
    const int64_t each = t[0]->memory[0];
    ASSERT_EQ(each, 512 * 512 / 2);
    texSetBudgetForTests(each * 5 / 2);
    texUnloadByBudget();
    EXPECT_FALSE(loaded(3));
    EXPECT_FALSE(loaded(0));
    EXPECT_TRUE(loaded(1));
    EXPECT_TRUE(loaded(2));
    // A budget that cannot be met: B (expired) goes, C (used 10 s ago, not past its keep time)
    // stays.
    texSetBudgetForTests(each / 2);
    texUnloadByBudget();
    EXPECT_FALSE(loaded(1));
    EXPECT_TRUE(loaded(2));
    EXPECT_EQ(texGlTotalBytes(), each);
    // Switched off (a scene is being requested) nothing is freed at all.
    setSeconds(100);
    texSetUnloadEnabled(false);
    texUnloadByBudget();
    EXPECT_TRUE(loaded(2));
    texSetUnloadEnabled(true);
    texUnloadByBudget();
    EXPECT_FALSE(loaded(2));
}

TEST_F(TexLib, SwapsAndLocaleVariantsChooseWhatIsDrawn) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Tile", 8, 8);
    writeTex("Walls", "Moss", 8, 8);
    writeTex("Locale", "Tile#fr", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    const TexSwapEntry swaps[] = {{"Brick.tga", "Moss"}, {"!Brick", "Tile.tga"}, {"Moss", "Nowhere"}, {"Gone", "Tile"}};
    const TexSwapEntry materials[] = {{"Moss.tga", "Brick"}};
    texSetSceneSwaps(swaps, 4, materials, 1);
    texApplySwaps();
    BasicTexture* brick = texFind("Brick");
    // The last entry for a source wins; a destination not found draws white, reported.
    EXPECT_EQ(brick->actual, texFind("Tile"));
    EXPECT_EQ(texFind("Moss")->actual, texWhite());
    EXPECT_EQ(countLines("error finding texture 'Nowhere' to swap with 'Moss'"), 1);
    EXPECT_EQ(countLines("unable to find source texture 'Gone'"), 1);
    EXPECT_EQ(texFindComposite("moss")->layers[0], brick);
    // Loads go to what is drawn.
    texLoadByName("Brick", kTexLoadNowFromMain, 0);
    EXPECT_EQ(texFind("Tile")->load_state[0], kTexLoaded);
    EXPECT_EQ(brick->load_state[0], kTexNotLoaded);
    // A locale variant of what is drawn replaces it; the first suffix found wins.
    texSetLocaleSuffixes("#de; #fr,en");
    texApplySwaps();
    EXPECT_EQ(brick->actual, texFind("Tile#fr"));
    EXPECT_EQ(texFind("Tile")->actual, texFind("Tile#fr"));
    texSetLocaleSuffixes("");
    texSetSceneSwaps(nullptr, 0, nullptr, 0);
    texApplySwaps();
    EXPECT_EQ(brick->actual, brick);
}

TEST_F(TexLib, AnisotropyGoesToEveryNamedTextureButCubeFaces) {
    writeTex("Walls", "Brick", 4, 4);
    for (int face = 0; face < 6; ++face) writeTex("Sky", "Town_cubemap" + std::to_string(face), 4, 4, kTexFileCubemap);
    ASSERT_GT(texLoadHeaders(), 0);
    texLoad(texFind("Brick"), kTexLoadNowFromMain, 0, 0);
    texLoad(texFind("Town_cubemap0"), kTexLoadNowFromMain, 0, 0);
    rdr_caps.rdrCapsFlags |= kRdrCapsAnisotropy;
    rdr_caps.maxAnisotropy = 8;
    const int saved = g_gameVars.texAniso;
    g_gameVars.texAniso = 16;
    rec_.clear();
    texSetAnisotropy();
    // Brick and face 0: one anisotropy parameter each (the level 8 on both).
    EXPECT_EQ(rec_.count(kPlatGl_TexParameterf) + rec_.count(kPlatGl_TexParameteri), 2u);
    g_gameVars.texAniso = saved;
    rdr_caps.rdrCapsFlags &= ~kRdrCapsAnisotropy;
}

// ---- Bindings

class TexBinds : public TexLib {
protected:
    void SetUp() override {
        TexLib::SetUp();
        trickLists()->texTricks = nullptr;
        trickLists()->tricks = nullptr;
    }
    void TearDown() override {
        for (int i = 0; i < eaSize(&trickLists()->texTricks); ++i) textureTrickDestroy(trickLists()->texTricks[i]);
        eaDestroy(&trickLists()->texTricks);
        trickApplyRules();
        TexLib::TearDown();
    }
    TextureTrick* trick(const char* name) {
        TextureTrick* t = textureTrickCreate();
        trickSetString(&t->name, name);
        trickSetString(&t->fileName, "tricks/test.txt");
        eaPush(&trickLists()->texTricks, t);
        return t;
    }
    static void layer(TextureTrick* t, int slot, const char* name) { trickSetString(&t->layers[slot].name, name); }
    // Two textures of "Walls" and a trick on the first: it as Base1, the second as Multiply1.
    TextureTrick* multiplyTrick(const char* base, const char* multiply) {
        writeTex("Walls", base, 8, 8);
        writeTex("Walls", multiply, 8, 8);
        TextureTrick* t = trick(base);
        layer(t, kTexSlotBase1, base);
        layer(t, kTexSlotMultiply1, multiply);
        return t;
    }
    void apply() {
        trickApplyRules();
        ASSERT_GT(texLoadHeaders(), 0);
    }
};

TEST_F(TexBinds, PlainBindingsTakeTheirOwnTextureOverGrey) {
    writeTex("Walls", "Brick", 8, 4);
    writeTex("Walls", "invisible2", 4, 4);
    apply();
    TexBind* b = texFindComposite("Brick");
    EXPECT_EQ(b->layers[0], texFind("Brick"));
    EXPECT_EQ(b->layers[1], texGrey());
    EXPECT_EQ(blendModeOf(b->blend), kBlendModeModulate);
    EXPECT_EQ(b->scale[0][0], 1.0f);
    EXPECT_EQ(b->scale[1][1], 1.0f);
    EXPECT_EQ(b->width, 8);
    EXPECT_EQ(b->height, 4);
    EXPECT_EQ(b->swappable[1], 1);
    TexBind* inv = texFindComposite("invisible");
    EXPECT_EQ(inv->layers[1], texInvisible());
    EXPECT_FALSE(texInvisible()->flags & kTexAlpha);
}

TEST_F(TexBinds, AMissingMaskStaysWhiteIsReportedAndAsksForSingleMaterial) {
    TextureTrick* t = multiplyTrick("Brick", "Grime");
    layer(t, kTexSlotMask, "NoSuchMask");
    layer(t, kTexSlotBase2, "Grime");
    rdrFeaturesEnabled = rdrFeaturesAllowed = kGfxFeatureMultitex | kGfxFeatureMultitexDual;
    apply();
    TexBind* b = texFindComposite("Brick");
    EXPECT_EQ(blendModeOf(b->blend), kBlendModeMultiTexture);
    EXPECT_EQ(b->layers[kLayerMask], texWhite());
    EXPECT_EQ(b->layers[kLayerMultiply1], texFind("Grime"));
    EXPECT_TRUE(b->blend & kBlendFlagSM);
    EXPECT_FALSE(b->state & kBindSimplified);
    EXPECT_TRUE(errors_.saw("Material trick Brick is referencing missing Mask texture NoSuchMask"));
    const size_t reports = errors_.count();
    texBindApplyTrick(b, false);
    EXPECT_EQ(errors_.count(), reports + 1);  // once per application
}

// A FancyWater material reads the water setting of the graphics frame's settings, which counts
// only while the WATER feature is on: above 0 the full form blends as water, else it simplifies.
TEST_F(TexBinds, FancyWaterFollowsTheGraphicsSettingsWaterLevel) {
    TextureTrick* t = multiplyTrick("Pond", "Ripple");
    t->objFlags |= kObjFancyWater;
    static int s_useWater = 0;
    const GraphicsServices saved = svcGraphics();
    GraphicsServices graphics = saved;
    graphics.getSettings = [](GfxSettings* out) {
        *out = GfxSettings{};
        out->useWater = s_useWater;
    };
    svcSetGraphics(graphics);
    rdrFeaturesEnabled = rdrFeaturesAllowed = kGfxFeatureMultitex | kGfxFeatureMultitexDual | kGfxFeatureWater;
    apply();
    struct Case {
        uint32_t features;
        int useWater;
        bool water, simplified;
    } cases[] = {
        {kGfxFeatureMultitex | kGfxFeatureWater, 2, true, false},
        {kGfxFeatureMultitex | kGfxFeatureWater, 0, false, true},
        {kGfxFeatureMultitex, 2, false, true},  // WATER off: no water level
    };
    TexBind* b = texFindComposite("Pond");
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        rdrFeaturesEnabled = c.features;
        s_useWater = c.useWater;
        texBindApplyTrick(b, false);
        EXPECT_EQ(blendModeOf(b->blend) == kBlendModeWater, c.water) << c.features << " " << c.useWater;
        EXPECT_EQ((b->state & kBindSimplified) != 0, c.simplified) << c.features << " " << c.useWater;
        if (c.water) {
            EXPECT_EQ(b->layers[kLayerMultiply1], texFind("Ripple"));
        }
    }
    svcSetGraphics(saved);
}

TEST_F(TexBinds, WithoutMultitexAFallbackGivesExactlyItsThreeLayers) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Grime", 8, 8);
    writeTex("Walls", "Flat", 8, 8);
    writeTex("Walls", "Bumps", 8, 8);
    TextureTrick* t = trick("Brick");
    layer(t, kTexSlotBase1, "Brick");
    layer(t, kTexSlotMultiply1, "Grime");
    layer(t, kTexSlotAddGlow1, "Grime");
    t->fallback.useFallback = 1;
    trickSetString(&t->fallback.base, "Flat");
    trickSetString(&t->fallback.blend, "Grime");
    trickSetString(&t->fallback.bumpMap, "Bumps");
    t->fallback.blendType = kBlendModeModulate;
    t->fallback.scaleST1[0] = 2.0f;
    rdrFeaturesEnabled = rdrFeaturesAllowed = kGfxFeatureBumpmaps;
    apply();
    TexBind* b = texFindComposite("Brick");
    EXPECT_EQ(b->layers[0], texFind("Flat"));
    EXPECT_EQ(b->layers[1], texFind("Grime"));
    EXPECT_EQ(b->layers[2], texFind("Bumps"));
    for (int i = 3; i < kTexLayerCount; ++i) EXPECT_EQ(b->layers[i], nullptr) << i;
    EXPECT_EQ(blendModeOf(b->blend), kBlendModeBumpMultiply);
    EXPECT_EQ(b->scale[0][0], 2.0f);
    EXPECT_TRUE(b->state & kBindSimplified);
}

TEST_F(TexBinds, ClonesShowTheSimplifiedFormAndOwnTheirScrolls) {
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls", "Grime", 8, 8, 0, 1);
    TextureTrick* t = trick("Brick");
    layer(t, kTexSlotBase1, "Brick");
    layer(t, kTexSlotMultiply1, "Grime");
    layer(t, kTexSlotDualColor1, "Grime");
    rdrFeaturesEnabled = rdrFeaturesAllowed = kGfxFeatureMultitex;
    apply();
    TexBind* b = texFindComposite("Brick");
    ASSERT_EQ(blendModeOf(b->blend), kBlendModeMultiTexture);
    EXPECT_TRUE(b->state & kBindNeedsAlpha);  // layer 1 has alpha
    texBindCloneOnce(b);
    TexBind* c = b->clone;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->source, b);
    EXPECT_TRUE(c->state & kBindSimplified);
    EXPECT_NE(blendModeOf(c->blend), kBlendModeMultiTexture);
    ASSERT_NE(c->scrolls_scales, nullptr);
    EXPECT_NE(c->scrolls_scales, b->scrolls_scales);
    const float before = b->scrolls_scales->scroll[2][0];
    c->scrolls_scales->scroll[2][0] = before + 5.0f;
    EXPECT_EQ(b->scrolls_scales->scroll[2][0], before);
    // Re-applying the source rebuilds the clone from it.
    texBindApplyTrick(b, false);
    EXPECT_EQ(c->scrolls_scales->scroll[2][0], before);
    texBindFreeClone(b);
    EXPECT_EQ(b->clone, nullptr);
}

TEST_F(TexBinds, AlphaFollowsTheLayerTheModeReads) {
    writeTex("Walls", "Clear", 4, 4, 0, 1);
    writeTex("Walls", "Solid", 4, 4);
    ASSERT_GT(texLoadHeaders(), 0);
    TexBind b{};
    b.source = &b;
    struct Case {
        uint32_t mode;
        const char* layer0;
        const char* layer1;
        bool alpha;
    } cases[] = {
        {kBlendModeModulate, "Clear", "Solid", true},      {kBlendModeModulate, "Solid", "Clear", true},
        {kBlendModeModulate, "Solid", "Solid", false},     {kBlendModeAddGlow, "Clear", "Clear", false},
        {kBlendModeColorBlendDual, "Clear", "Solid", false}, {kBlendModeColorBlendDual, "Solid", "Clear", true},
        {kBlendModeAlphaDetail, "Solid", "Clear", true},   {kBlendModeWater, "Solid", "Clear", false},
        {kBlendModeBumpMultiply, "Solid", "Clear", true},
    };
    for (const Case& c : cases) {
        b.layers[0] = texFind(c.layer0);
        b.layers[1] = texFind(c.layer1);
        b.blend = c.mode;
        EXPECT_EQ(texBindHasAlpha(&b, c.mode), c.alpha) << c.mode << " " << c.layer0 << " " << c.layer1;
    }
}

// ---- Generated textures

TEST_F(TexLib, GeneratedTexturesRoundUpWithoutNonPowerOfTwoAndChargeOnlyChanges) {
    const uint32_t saved = rdr_caps.rdrCapsFlags;
    rdr_caps.rdrCapsFlags &= ~kRdrCapsNonPow2;
    BasicTexture* t = texGenNew("portrait", 300, 200);
    EXPECT_STREQ(t->name, "AUTOGEN_TEX - portrait");
    EXPECT_EQ(t->width, 300);
    EXPECT_EQ(t->height, 200);
    EXPECT_EQ(t->real_width, 512);
    EXPECT_EQ(t->real_height, 256);
    EXPECT_EQ(t->load_state[0], kTexLoading);
    EXPECT_EQ(texFind("AUTOGEN_TEX - portrait"), nullptr);
    std::vector<uint8_t> pixels(512 * 256 * 4, 7);
    const int64_t before = texGenChargedBytes();
    texGenUpdateRGBA(pixels.data(), t);
    EXPECT_EQ(t->load_state[0], kTexLoaded);
    EXPECT_EQ(texGenChargedBytes() - before, 512 * 256 * 4);
    texGenUpdateRGBA(pixels.data(), t);
    EXPECT_EQ(texGenChargedBytes() - before, 512 * 256 * 4);
    ASSERT_FALSE(images().empty());
    EXPECT_EQ(images().back().texture, GLuint(t->id));
    // A copy of the screen at the current size keeps the parameters; another size sets them.
    rec_.clear();
    texGenCopyFromScreen(t, 0, 0, 300, 200);
    const uint64_t sameSize = rec_.count(kPlatGl_TexParameteri);
    rec_.clear();
    texGenCopyFromScreen(t, 0, 0, 64, 64);
    EXPECT_LT(sameSize, rec_.count(kPlatGl_TexParameteri));
    texGenFree(t);
    EXPECT_EQ(texGenChargedBytes(), before);

    rdr_caps.rdrCapsFlags |= kRdrCapsNonPow2;
    BasicTexture* npot = texGenNew("sky", 300, 200);
    EXPECT_EQ(npot->real_width, 300);
    texGenFree(npot);
    rdr_caps.rdrCapsFlags = saved;
}

// Saved copies land in the per-user data folder: a DDS texture as its own file image, a JPEG
// one decoded into a TGA.
TEST_F(TexLib, SavedTexturesAreTheirFileImagesInTheUserFolder) {
    vtrtest::TempDir home;
    const char* was = std::getenv("XDG_DATA_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const Bytes payload = ddsPayload(dxt(kFourDxt1), 8, 8, 1, counting(32));
    Header header;
    header.width = header.height = 8;
    std::filesystem::create_directories("texture_library/Walls");
    writeFile("texture_library/Walls/Brick.texture", textureFile(header, "Walls/Brick", {}, payload));
    writeFile("texture_library/Walls/Dusk.texture", textureFile(header, "Walls/Dusk.jpg", {}, flatJpeg(8, 8, 200, 100, 50)));
    ASSERT_GT(texLoadHeaders(), 0);

    EXPECT_TRUE(texSave("walls/BRICK.tga"));
    EXPECT_EQ(vtrtest::readFile(home.path() + "/vtr/Brick.dds"), std::string(payload.begin(), payload.end()));
    // Nothing stays locked once it is written.
    EXPECT_EQ(texFind("Brick")->raw_refs, 0);

    EXPECT_TRUE(texSave("Dusk"));
    const std::string tga = vtrtest::readFile(home.path() + "/vtr/Dusk.tga");
    ASSERT_GE(tga.size(), 18u + 8 * 8 * 3);
    EXPECT_EQ(tga[2], 2);    // uncompressed true colour
    EXPECT_EQ(tga[16], 24);  // bits per pixel
    const size_t pixels = 18 + uint8_t(tga[0]);  // past the image id
    ASSERT_GE(tga.size(), pixels + 3);
    EXPECT_NEAR(uint8_t(tga[pixels]), 50, 8);  // blue, green, red
    EXPECT_NEAR(uint8_t(tga[pixels + 1]), 100, 8);
    EXPECT_NEAR(uint8_t(tga[pixels + 2]), 200, 8);

    EXPECT_FALSE(texSave("Nowhere"));
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/vtr/Nowhere.dds"));
    if (was) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// While the file loads, the header's small image is drawn: uploaded once under a GL name of its
// own, then the full copy replaces it.
TEST_F(TexLib, TheHeadersSmallImageStandsInOnceWhileTheFileLoads) {
    Header header;
    header.width = header.height = 8;
    const Bytes small = smallImage(4, 4, kTexFmt8888, counting(64 + 16 + 4));
    std::filesystem::create_directories("texture_library/Walls");
    writeFile("texture_library/Walls/Brick.texture",
              textureFile(header, "Walls/Brick", small, ddsPayload(dxt(kFourDxt1), 8, 8, 1, counting(32))));
    writeTex("Walls", "Plain", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* brick = texFind("Brick");
    BasicTexture* plain = texFind("Plain");
    geoLoaderStart();
    texPauseBackgroundLoads();
    const int placeholder = texDemandLoad(brick);
    EXPECT_NE(placeholder, 0);
    EXPECT_NE(placeholder, texWhite()->id);
    EXPECT_EQ(placeholder, brick->preview_id);
    EXPECT_EQ(texDemandLoad(brick), placeholder);
    size_t uploads = 0;
    for (const Image& i : images()) uploads += i.texture == GLuint(placeholder) && i.level == 0;
    EXPECT_EQ(uploads, 1u);
    // Without a small image the white texture stands in.
    EXPECT_EQ(texDemandLoad(plain), texWhite()->id);
    EXPECT_EQ(plain->preview_id, 0);

    texFlushBackgroundLoads();
    ASSERT_EQ(brick->load_state[0], kTexLoaded);
    EXPECT_NE(brick->id, placeholder);
    EXPECT_EQ(texDemandLoad(brick), brick->id);
    EXPECT_EQ(texDemandLoad(plain), plain->id);
}

// The usage report: every texture, or only those at least as large as a mip-mapped DXT3 image
// of the given size, and the GL bytes held, on the console and in the per-user file.
TEST_F(TexLib, TheUsageReportListsTexturesAtLeastTheGivenSize) {
    vtrtest::TempDir home;
    const char* was = std::getenv("XDG_DATA_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    writeTex("Walls", "Large", 32, 32);  // 512 file bytes
    writeTex("Walls", "Small", 8, 8);    // 32
    ASSERT_GT(texLoadHeaders(), 0);
    texLoad(texFind("Large"), kTexLoadNowFromMain, 0, 0);

    texDumpUsage(0, 0);
    EXPECT_EQ(countLines("[ 32 x  32] Walls/Large"), 1);
    EXPECT_EQ(countLines("[  8 x   8] Walls/Small"), 1);
    EXPECT_EQ(countLines("Total: 512"), 1);
    const std::string file = vtrtest::readFile(home.path() + "/vtr/texusage.txt");
    EXPECT_NE(file.find("Walls/Large"), std::string::npos) << file;
    EXPECT_NE(file.find("Total: 512"), std::string::npos) << file;

    texDumpUsage(8, 8);
    EXPECT_EQ(countLines("Walls/Large"), 2);
    EXPECT_EQ(countLines("Walls/Small"), 1);
    const std::string filtered = vtrtest::readFile(home.path() + "/vtr/texusage.txt");
    EXPECT_EQ(filtered.find("Walls/Small"), std::string::npos) << filtered;
    if (was) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

// A rescan adds the files that arrived since and keeps the records already read; applying the
// tricks again frees the copies already made (their bytes with them), to be loaded again.
TEST_F(TexLib, TheRescanAddsOnlyNewFiles) {
    writeTex("Walls", "Brick", 8, 8);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* brick = texFind("Brick");
    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    ASSERT_EQ(texGlTotalBytes(), 32);
    EXPECT_EQ(texFind("Moss"), nullptr);
    writeTex("Walls", "Moss", 16, 16);
    EXPECT_EQ(texRescanHeaders(), 1);
    ASSERT_NE(texFind("Moss"), nullptr);
    EXPECT_EQ(texFind("Moss")->width, 16);
    EXPECT_NE(texFindComposite("Moss"), nullptr);
    EXPECT_EQ(texFind("Brick"), brick);
    EXPECT_EQ(brick->load_state[0], kTexNotLoaded);
    EXPECT_EQ(texGlTotalBytes(), 0);
    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    EXPECT_EQ(brick->load_state[0], kTexLoaded);
    EXPECT_EQ(texGlTotalBytes(), 32);
    EXPECT_EQ(texRescanHeaders(), 0);
}

// While a staged download still misses data at stage 2 or later, the first scan reads a name
// once, as a rescan does; before stage 2 (and without staging) every header is read.
TEST_F(TexLib, AStagedDownloadFromStageTwoReadsEachNameOnce) {
    struct Case {
        bool active;
        int stage;
        int headers;  // of the two files named "Brick"
    } cases[] = {{false, 0, 2}, {true, 1, 2}, {true, 2, 1}, {true, 4, 1}};
    constexpr int kBuiltins = 5;
    writeTex("Walls", "Brick", 8, 8);
    writeTex("Walls/Old", "Brick", 16, 16);
    for (const Case& c : cases) {
        lwcResetForTests();
        auto* state = const_cast<LwcState*>(lwcState());
        state->active = c.active;
        state->stage = c.stage;
        EXPECT_EQ(texLoadHeaders(), kBuiltins + c.headers) << c.active << " at " << c.stage;
        lwcResetForTests();
        texLibraryResetForTests();
    }
}

// Folder patterns match without case anywhere in "<folder>/<name>", at most 128 answers; a
// random texture is one of the library's, none from an empty library.
TEST_F(TexLib, BindingsMatchAPatternAndARandomTextureIsOneOfTheLibrarys) {
    EXPECT_EQ(texRandom(), nullptr);
    for (int i = 0; i < 140; ++i) writeTex("Walls/Stone", "Block" + std::to_string(i), 4, 4);
    writeTex("Sky", "StoneCloud", 4, 4);
    ASSERT_GT(texLoadHeaders(), 0);
    std::vector<const char*> out(200, nullptr);
    EXPECT_EQ(texFindBindsMatching("walls/STONE/", out.data(), 200), 128);
    EXPECT_EQ(texFindBindsMatching("sky/", out.data(), 200), 1);
    EXPECT_STREQ(out[0], "StoneCloud");
    out.assign(200, nullptr);
    EXPECT_EQ(texFindBindsMatching("stone", out.data(), 3), 3);
    EXPECT_EQ(out[3], nullptr);  // nothing written past max
    EXPECT_EQ(texFindBindsMatching("Veraviri", out.data(), 200), 0);
    for (int i = 0; i < 20; ++i) {
        BasicTexture* t = texRandom();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(texFind(t->name), t);
    }
}

// With the data folders watched, a changed header is read again into the same record (its
// copy freed), a new file joins the library, and a misnamed file or one that no longer reads
// changes nothing.
TEST_F(TexLib, AChangedFileInTheWatchedFolderIsReadAgain) {
    const std::string root = "data/texture_library";
    for (const char* builtin : {"white", "grey", "black", "invisible", "dummy_bump"})
        writeTex("system", builtin, 4, 4, 0, 0, root);
    writeTex("Walls", "Brick", 8, 8, 0, 0, root);
    const int mode = FolderCacheGetMode();
    fileResetForTests();
    FolderCacheSetMode(kPigModeSemiProduction);
    fileDataDirInit();
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* brick = texFind("Brick");
    ASSERT_NE(brick, nullptr);
    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    ASSERT_EQ(brick->load_state[0], kTexLoaded);

    writeTex("Walls", "Brick", 16, 16, 0, 0, root);
    writeTex("Walls", "Moss", 8, 8, 0, 0, root);
    // A file whose header names another texture.
    std::filesystem::rename(writeTex("Walls", "Vine", 8, 8, 0, 0, root), root + "/Walls/Ivy.texture");
    FolderCacheProcessChanges();
    EXPECT_EQ(texFind("Brick"), brick);
    EXPECT_EQ(brick->width, 16);
    EXPECT_EQ(brick->load_state[0], kTexNotLoaded);
    EXPECT_EQ(texGlTotalBytes(), 0);
    ASSERT_NE(texFind("Moss"), nullptr);
    EXPECT_NE(texFindComposite("Moss"), nullptr);
    EXPECT_EQ(texFind("Ivy"), nullptr);
    EXPECT_EQ(countLines("is misnamed"), 1);

    writeFile("data/texture_library/Walls/Brick.texture", Bytes{1, 2, 3});
    FolderCacheProcessChanges();
    EXPECT_EQ(texFind("Brick"), brick);
    EXPECT_EQ(brick->width, 16);
    texLoad(brick, kTexLoadNowFromMain, 0, 0);
    texLibraryResetForTests();
    fileResetForTests();
    FolderCacheSetMode(mode);
}

// "reduce_mip n" through the console and the renderer's own install: world textures lose n + 1
// levels and character textures n, so "reduce_mip 0" leaves character textures whole.
TEST_F(TexLib, ReduceMipDropsWorldTexturesNPlusOneLevelsAndCharacterTexturesN) {
    for (const char* name : {"Stone", "Cape"}) {
        const Bytes data = counting(size_t(texChainBytes(kGlDxt1, 1024, 1024, 11)));
        const std::string path = "texture_library/Walls/" + std::string(name) + ".texture";
        std::filesystem::create_directories("texture_library/Walls");
        writeFile(path, textureFile({}, "Walls/" + std::string(name), {}, ddsPayload(dxt(kFourDxt1), 1024, 1024, 11, data)));
    }
    ASSERT_GT(texLoadHeaders(), 0);
    // What the renderer's install replaces, put back at the end.
    const TextureServices savedTextures = svcTextures();
    const EntTextureServices savedEntities = entSvcTextures();
    const TrickServices* savedTricks = trickServices();
    const GeoRendererHooks* savedGeo = geoRendererHooks();
    const DemoServices savedDemo = svcDemo();
    const MapLinkServices savedMap = commMapServices();
    const DevCmdServices saved = devCmdServices();
    const int savedReduceMip = g_gameVars.reduceMip;
    const int savedWorld = texWorldReductionLevel(), savedCharacter = texCharacterReductionLevel();
    cmdGameResetForTests();
    cmdGameInit();
    cmdDebugResetForTests();
    cmdDebugInstall();
    textureLibraryInstall();
    struct Case {
        int n;
        int world, character;  // the widths loaded
    };
    const Case cases[] = {{0, 512, 1024}, {1, 256, 512}, {2, 128, 256}, {-3, 1024, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        cmdGameHandle(("reduce_mip " + std::to_string(c.n)).c_str());
        EXPECT_EQ(g_gameVars.reduceMip, c.n) << "the setting the graphics options read back";
        const std::pair<const char*, uint32_t> loads[] = {{"Stone", kTexUseEditor}, {"Cape", kTexUseCharacter}};
        for (const auto& [name, use] : loads) {
            BasicTexture* t = texLoadRaw(name, kTexLoadNowFromMain, use);
            ASSERT_TRUE(t && t->raw_info) << name;
            EXPECT_EQ(t->raw_info->width, use == kTexUseCharacter ? c.character : c.world) << name;
            texUnlockRaw(t);
        }
    }
    cmdDebugResetForTests();
    cmdGameResetForTests();
    devCmdSetServices(saved);
    commSetMapServices(savedMap);
    svcSetDemo(savedDemo);
    geoSetRendererHooks(savedGeo);
    trickSetServices(savedTricks);
    entSvcSetTextures(savedEntities);
    svcSetTextures(savedTextures);
    g_gameVars.reduceMip = savedReduceMip;
    texSetReductionLevels(savedWorld, savedCharacter);
}

}  // namespace
