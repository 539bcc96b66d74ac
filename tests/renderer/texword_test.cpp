// Text-on-texture layouts from ".texword" files: keys and locales, repair, the bin cache, the
// layouts' textures composited and uploaded through the texture library, the throttle and the
// statistics, and saves that survive a full disk or a kill.
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "core/language/menumessages.h"
#include "core/language/msgstore.h"
#include "renderer/rdrinstall.h"
#include "renderer/texfile.h"
#include "renderer/texwords.h"
#include "texlibfixture.h"
#include "texwordkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace twtest;

namespace {

// Drives layouts from text file to uploaded canvas. Tests write ".texword" and ".texture" files
// into the scratch folder, load them through loadAll, and then look layouts up, composite them or
// save them back. Font calls go to a double and GL calls to recording callbacks, so results are
// read from fontCalls, uploads and minFilters, which the fixture empties before each test.
// Compositing tests also start the texture-words thread and poll with a bounded wait, while the
// save tests fork children that are killed or run out of file space.
constexpr const char* kImageLayout = R"(TexWord
	Size 8 8
	Layer
		Type Image
		Image veraviri_red
	EndLayer
EndTexWord
)";

// The GL callbacks capture nothing, so what they see goes into function statics that outlive a
// single test.
std::vector<GLint>& minFilters() {
    static std::vector<GLint> v;
    return v;
}
struct Upload {
    GLint internal;
    GLsizei width, height;
};
std::vector<Upload>& uploads() {
    static std::vector<Upload> v;
    return v;
}

class TexWords : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        texWordsResetForTests();
        texWordsResetStateForTests();
        // The hooks in place are kept before the double replaces them, so that TearDown can put
        // them back.
        savedFonts_ = texWordFontHooks();
        texWordSetFontHooks(fontDouble());
        fontCalls() = FontCalls{};
        texSetReductionLevels(0, 0);
        minFilters().clear();
        uploads().clear();
        rec_.backing.TexParameteri = [](GLenum, GLenum name, GLint value) {
            if (name == 0x2801) minFilters().push_back(value);  // GL_TEXTURE_MIN_FILTER
        };
        rec_.backing.TexImage2D = [](GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum, GLenum,
                                     const void*) {
            // Only level 0 is recorded, so a mip-mapped texture still counts as one upload.
            if (level == 0) uploads().push_back({internal, w, h});
        };
    }
    void TearDown() override {
        // The thread stops before anything it may be using is reset: the layouts, the font hooks
        // and, in the base class, the textures.
        texWordsStopForTests();
        texWordsResetForTests();
        texWordsResetStateForTests();
        texWordSetFontHooks(savedFonts_);
        TexLibFixture::TearDown();
    }
    // The name may hold a subfolder: "sub/veraviri_sign" for English becomes
    // texts/English/sub/veraviri_sign.texword. The stream is a temporary, so the file is closed
    // and complete when the statement ends.
    static void writeLayout(const std::string& locale, const std::string& name, const std::string& text) {
        const std::string path = "texts/" + locale + "/" + name + ".texword";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // A 4 x 4 uncompressed picture of one colour as a ".texture" file (B, G, R, A bytes).
    void loadAll(const char* locale = "English") {
        // The order matters: the headers make the textures known, and setting a locale loads
        // layouts only once loading is enabled. Before that the locale is merely remembered.
        texLoadHeaders();
        texWordsEnableLoading();
        texWordsSetLocale(locale);
    }
    TexWordFontHooks savedFonts_;
};

// The parser keeps the source path in capitals.
bool fromFile(const TexWord* w, std::string file) {
    // toupper is undefined for negative values, so the char passes through unsigned char first.
    for (char& ch : file) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return w && w->name && std::string(w->name).find(file) != std::string::npos;
}

// Read atomically because other threads may change the state while a test polls it.
int stateOfGl(BasicTexture* t) { return std::atomic_ref<int32_t>(t->load_state[0]).load(); }

TEST_F(TexWords, LayoutsAreFoundByNameWithTheLocaleSuffixRules) {
    writeLayout("English", "veraviri_poster", kImageLayout);
    writeLayout("Base", "veraviri_sign", kImageLayout);
    writeLayout("Base", "veraviri_owned", kImageLayout);
    writeLayout("French", "veraviri_sign", kImageLayout);
    writeTex("Signs", "veraviri_owned#Base", 4, 4);
    loadAll();
    EXPECT_EQ(errors_.count(), 0u);
    struct Case {
        const char* name;
        bool tryBase;
        const char* file;  // the layout found, by folder and name; null: none
    } cases[] = {
        {"veraviri_poster", false, "English/veraviri_poster"},
        {"veraviri_sign#Base", false, "Base/veraviri_sign"},
        {"veraviri_sign#base", false, "Base/veraviri_sign"},
        {"veraviri_sign", true, "Base/veraviri_sign"},
        {"veraviri_sign", false, "Base/veraviri_sign"},
        {"veraviri_owned", true, "Base/veraviri_owned"},
        {"veraviri_owned", false, nullptr},  // the texture "veraviri_owned#Base" owns it
        {"veraviri_sign#French", false, nullptr},
        {"veraviri_sign#German", true, "Base/veraviri_sign"},
        {"veraviri_unknown", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.tryBase ? " tryBase" : ""));
        TexWord* found = texWordFind(c.name, c.tryBase);
        if (!c.file) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(fromFile(found, c.file)) << found->name;
    }
    // A name longer than 127 characters is looked up by its first 127.
    const std::string longName = "veraviri_poster" + std::string(112, 'x');
    ASSERT_EQ(longName.size(), 127u);
    writeLayout("English", longName, kImageLayout);
    // The file was written after loadAll, so a second load has to pick it up. In the lookup below,
    // "tail#Base" lies wholly past the cut, so the locale suffix has no effect and the English
    // layout is found.
    texWordsLoad();
    EXPECT_NE(texWordFind((longName + "tail#Base").c_str(), false), nullptr);
}

TEST_F(TexWords, TheUkFolderReplacesEnglishWithoutADuplicateError) {
    writeLayout("English", "veraviri_sign", kImageLayout);
    writeLayout("UK", "veraviri_sign", kImageLayout);
    // The region is set before loadAll because it decides which second folder the locale load
    // reads.
    texWordsSetUkRegionForTests(1);
    loadAll();
    EXPECT_EQ(errors_.count(), 0u);
    EXPECT_STREQ(texWordsSecondLocale(), "UK");
    TexWord* found = texWordFind("veraviri_sign", false);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(fromFile(found, "UK/"));
    // Outside the United Kingdom the two English-speaking folders are not merged.
    texWordsSetUkRegionForTests(0);
    // Setting the locale again reloads under the new region, and the same name now comes from the
    // English folder.
    texWordsSetLocale("English");
    EXPECT_STREQ(texWordsSecondLocale(), "");
    EXPECT_TRUE(fromFile(texWordFind("veraviri_sign", false), "English/"));
    // Two files of one key in one locale: the error, and the first stays.
    writeLayout("English", "sub/veraviri_sign", kImageLayout);
    texWordsLoad();
    EXPECT_TRUE(errors_.saw("Duplicate TexWord defined"));
}

TEST_F(TexWords, RepairNamesLayersFillsDefaultsAndKeepsOneSubLayer) {
    writeLayout("English", "veraviri_repair", R"(TexWord
	Layer
		Type Text
		Stretch Full
		SubLayer
			Type Image
		EndSubLayer
		SubLayer
			Type Image
			Image second
		EndSubLayer
		SubBlendWeight 1.5
		Filter
			Type Blur
			Magnitude -4
			Percent 3
		EndFilter
	EndLayer
	Layer
		Name kept
		Type Image
		SubBlendWeight -2
		Color 255 0
	EndLayer
	Layer
	EndLayer
EndTexWord
)");
    loadAll();
    EXPECT_TRUE(errors_.saw("Error: found more than 1 sublayer in a texword file"));
    TexWord* w = texWordFind("veraviri_repair", false);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(eaSize(&w->layers), 3);
    TexWordLayer* text = w->layers[0];
    // The numbers given to unnamed layers do not follow their position: the first layer becomes
    // "#3" and the third "#4", while the named one between them is left alone.
    EXPECT_STREQ(text->name, "#3");
    EXPECT_STREQ(w->layers[2]->name, "#4");
    EXPECT_STREQ(w->layers[1]->name, "kept");
    EXPECT_STREQ(text->text, "Placeholder");
    EXPECT_STREQ(text->font.face, "arial.ttf");
    EXPECT_EQ(text->font.size, 16);
    EXPECT_EQ(text->stretch, kTwStretchNone);
    ASSERT_EQ(eaSize(&text->sublayers), 1);
    // The first sub-layer is the one kept: it had no image and so gets "white", where the dropped
    // one named "second".
    EXPECT_STREQ(text->sublayers[0]->name, "sub1");
    EXPECT_STREQ(text->sublayers[0]->image, "white");
    // Weights are held to 0..1, so 1.5 becomes 1 and -2 becomes 0. The filter's values are held
    // likewise: magnitude -4 becomes 0 and percent 3 becomes 1.
    EXPECT_FLOAT_EQ(text->subBlendWeight, 1);
    EXPECT_FLOAT_EQ(w->layers[1]->subBlendWeight, 0);
    EXPECT_EQ(text->filters[0]->magnitude, 0);
    EXPECT_FLOAT_EQ(text->filters[0]->percent, 1);
    EXPECT_STREQ(w->layers[1]->image, "white");
    // The file gave only two colour values, 255 and 0, which is no usable colour.
    EXPECT_EQ(texWordColorToRGBA(w->layers[1]->color), kTexWordMagenta);
    EXPECT_TRUE(texWordVerify(w)) << "a repaired layout needs nothing more";

    // A layout with two sub-layers made in memory: the check reports and repairs it.
    TexWord* fresh = newLayout(4, 4);
    TexWordLayer* layer = newLayer(kTwLayerImage);
    layer->name = dup("top");
    layer->image = dup("white");
    eaPush(&layer->sublayers, newLayer(kTwLayerNone));
    eaPush(&layer->sublayers, newLayer(kTwLayerNone));
    eaPush(&fresh->layers, layer);
    // False means that something had to be repaired; the same call already cuts the sub-layers
    // down to one.
    EXPECT_FALSE(texWordVerify(fresh));
    EXPECT_EQ(eaSize(&layer->sublayers), 1);
    freeLayout(fresh);
}

TEST_F(TexWords, ColourArraysPackAsRgbaAndMalformedOnesAsMagenta) {
    struct Case {
        std::vector<int> values;
        uint32_t packed;
    } cases[] = {{{}, kTexWordMagenta},
                 {{255, 0}, kTexWordMagenta},
                 {{1, 2, 3}, rgba(1, 2, 3, 255)},
                 {{1, 2, 3, 4}, rgba(1, 2, 3, 4)},
                 {{1, 2, 3, 4, 5}, kTexWordMagenta}};
    for (const Case& c : cases) {
        // For the case without values nothing is pushed, so the pointer passed on is still null.
        // Three values get an alpha of 255.
        int* a = nullptr;
        for (int v : c.values) eaiPush(&a, v);
        EXPECT_EQ(texWordColorToRGBA(a), c.packed) << c.values.size();
        eaiDestroy(&a);
    }
}

TEST_F(TexWords, TheBinCacheServesTheNextLoadAndTheEditorReadsTheTexts) {
    writeLayout("English", "veraviri_poster", kImageLayout);
    loadAll();
    ASSERT_EQ(texWordCount(), 1);
    EXPECT_TRUE(std::filesystem::exists("bin/texWords.bin"));
    // With the sources gone, a layout found by the next load can only come from the bin file
    // written by the first.
    std::filesystem::remove_all("texts");
    texWordsLoad();
    EXPECT_EQ(texWordCount(), 1) << "from the cache";
    texWordsSetEditorFileOpen(true);
    texWordsLoad();
    EXPECT_EQ(texWordCount(), 0) << "the editor parses the (now missing) text files";
}

TEST_F(TexWords, ALocaleSetBeforeLoadingIsEnabledWaitsAndIsAppliedThen) {
    writeLayout("French", "veraviri_sign", kImageLayout);
    texLoadHeaders();
    texWordsSetLocale("French");
    EXPECT_EQ(texWordCount(), 0);
    texWordsEnableLoading();
    // This call applies the remembered French and drops its own argument; the same call repeated
    // further down does switch to English.
    texWordsSetLocale("English");
    EXPECT_STREQ(texWordsCurrentLocale(), "French") << "the pending locale wins";
    EXPECT_NE(texWordFind("veraviri_sign", false), nullptr);
    texWordsSetLocale("English");
    // English has no such file, and the French layouts went with the switch.
    EXPECT_EQ(texWordFind("veraviri_sign", false), nullptr);
    EXPECT_EQ(texWordFind("veraviri_sign#French", false), nullptr) << "another locale's suffix finds nothing";
}

// The whole road: a texture with a layout loads in the background, composites on the
// texture-words thread, comes back through the finished list and is uploaded.
TEST_F(TexWords, ALayoutTextureCompositesInTheBackgroundAndUploadsItsCanvas) {
    writeTex("Signs", "veraviri_sign", 4, 4);
    writeTex("Signs", "veraviri_red", 4, 4);
    writeLayout("English", "veraviri_sign", R"(TexWord
	Size 300 100
	Layer
		Type Text
		Text VeraviriKey
		Font
			Name veraviri.ttf
		EndFont
	EndLayer
	Layer
		Type Image
		Image veraviri_red
		Stretch Full
	EndLayer
EndTexWord
)");
    loadAll();
    BasicTexture* t = texFind("veraviri_sign");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texWord, nullptr);
    EXPECT_EQ(texWordsTexturesAssigned(), 1);
    // Both threads are needed: the loader for the background load, and the one started by
    // texWordsInit for the compositing.
    geoLoaderStart();
    ASSERT_TRUE(texWordsInit());
    texLoad(t, kTexLoadInBackground, kTexUseDefault, 0);
    // Waits for both signs, nothing pending and the texture loaded, for at least 4 seconds (2000
    // rounds of 2 ms) before giving up. Finished work is taken over by texProcessFinishedLoads
    // here on the main thread, so without that call the loop would only run out.
    for (int i = 0; i < 2000 && (texPendingLoads() > 0 || stateOfGl(t) != kTexLoaded); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        texProcessFinishedLoads();
    }
    EXPECT_EQ(texWordsPendingCount(), 0);
    ASSERT_EQ(t->load_state[0], kTexLoaded);
    EXPECT_EQ(t->width, 300);
    EXPECT_EQ(t->height, 100);
    // Memory is counted on the layout's own size, 300 * 100 * 4 = 120000 bytes, while the uploaded
    // canvas has each side raised to a power of two: 300 to 512 and 100 to 128.
    EXPECT_EQ(t->memory[0], 300 * 100 * 4);
    EXPECT_EQ(t->texWordLoadInfo, nullptr) << "freed once sent";
    ASSERT_FALSE(uploads().empty());
    EXPECT_EQ(uploads().back().width, 512);
    EXPECT_EQ(uploads().back().height, 128);
    ASSERT_FALSE(minFilters().empty());
    EXPECT_EQ(minFilters().back(), 0x2703) << "flags 19: trilinear mip-mapped";
    EXPECT_FALSE(fontCalls().faces.empty());
    EXPECT_EQ(fontCalls().faces.front(), "veraviri.ttf") << "the face was asked for before drawing";
}

TEST_F(TexWords, UploadFlagsFollowTheEditorAndTheNoMipTrick) {
    struct Case {
        const char* name;
        bool verboseEditor, noMip;
        GLint minFilter;
        uint32_t flags;
    } cases[] = {
        {"mip-mapped", false, false, 0x2703, kTexWordUploadMipmap},
        {"no mip", false, true, 0x2601, kTexWordUploadNoMip},
        {"editor", true, false, 0x2600, kTexWordUploadEditor},
    };
    // Pins the numbers themselves: all three contain 3, the mip-mapped set adds 16 and the editor
    // set adds 32.
    EXPECT_EQ(kTexWordUploadEditor, 35u);
    EXPECT_EQ(kTexWordUploadNoMip, 3u);
    EXPECT_EQ(kTexWordUploadMipmap, 19u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicTexture t{};
        t.name = "veraviri_dynamic";
        t.trick_flags = c.noMip ? kTexNoMip : 0;
        t.flags = kTexAlpha;
        // Both editor settings are global, so they are set on every round and cleared after the
        // loop, or later tests would run in editor mode.
        g_gameVars.texwordverbose = c.verboseEditor;
        texWordsSetEditorFileOpen(c.verboseEditor);
        TexWordLoadInfo* info = twLoadInfoAlloc();
        // The canvas is 8 x 4 and the layout fills 6 x 3 of it: after sending, width is 6 and
        // real_width 8. The pixels take 8 * 4 * 4 = 128 bytes.
        info->width = 8, info->height = 4, info->fullWidth = 6, info->fullHeight = 3;
        info->pixels = static_cast<uint8_t*>(std::calloc(8 * 4, 4));
        t.texWordLoadInfo = info;
        // Emptied for each case, so that the size check below counts this case's upload alone.
        minFilters().clear();
        uploads().clear();
        twSendToGL(&t);
        EXPECT_EQ(t.texWordLoadInfo, nullptr);
        ASSERT_EQ(uploads().size(), 1u);
        EXPECT_EQ(uploads()[0].width, 8);
        EXPECT_EQ(uploads()[0].internal, GLint(kGlRgba8));
        ASSERT_FALSE(minFilters().empty());
        EXPECT_EQ(minFilters().back(), c.minFilter);
        EXPECT_EQ(t.width, 6);
        EXPECT_EQ(t.real_width, 8);
        // The record started zeroed, so a positive id shows that sending gave it a GL name.
        EXPECT_GT(t.id, 0);
    }
    g_gameVars.texwordverbose = 0;
    texWordsSetEditorFileOpen(false);
}

TEST_F(TexWords, TheThrottleSleepsBetweenSlicesUnlessFlushedAndSynchronousWorkNeverSleeps) {
    texWordsSetBudget(100);
    // One call of 60 stays under the budget of 100 and the second brings it to 120, so a sleep
    // falls on every second call: five in ten.
    for (int i = 0; i < 10; ++i) texWordsThrottle(60, true);
    EXPECT_EQ(texWordsSleepsTaken(), 5);
    texWordsFlush();
    for (int i = 0; i < 10; ++i) texWordsThrottle(60, true);
    EXPECT_EQ(texWordsSleepsTaken(), 5) << "flushed: no sleeps";
    // The flush flag stays set until cleared. It is cleared here so that the missing sleeps below
    // come from the false argument and not from the flag.
    texWordsSetFlush(false);
    for (int i = 0; i < 10; ++i) texWordsThrottle(60, false);
    EXPECT_EQ(texWordsSleepsTaken(), 5) << "synchronous work never sleeps";
    // Work is counted whether or not the call may sleep: 30 calls of 60.
    EXPECT_EQ(texWordsGetWorkDone(), 1800u);

    // A whole background composition under the flag sleeps not once.
    writeTex("Signs", "veraviri_sign", 4, 4);
    writeTex("Signs", "veraviri_red", 4, 4);
    writeLayout("English", "veraviri_sign", kImageLayout);
    loadAll();
    ASSERT_TRUE(texWordsInit());
    BasicTexture* t = texFind("veraviri_sign");
    ASSERT_NE(t->texWord, nullptr);
    // With a budget of 1 almost any amount of work would sleep if the flush flag were ignored.
    texWordsSetBudget(1);
    texWordsFlush();
    const int before = texWordsSleepsTaken();
    std::atomic<bool> done{false};
    // The layer's picture has to be in place before the composition is asked for, so it is loaded
    // at once on this thread.
    texWordLoadDeps(t->texWord, kTexLoadNowFromMain, kTexUseDefault, t);
    ASSERT_EQ(t->texWord->layers[0]->loaded.texture, texFind("veraviri_red"));
    // A static member of a local struct gives a plain function pointer, and the flag travels as
    // its argument. The flag is atomic because this thread polls it while the background work sets
    // it.
    struct Done {
        static void finish(void* arg) { static_cast<std::atomic<bool>*>(arg)->store(true); }
    };
    ASSERT_EQ(texWordsRequestComposition(&done, t, true, &Done::finish), 1);
    for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done);
    EXPECT_EQ(texWordsSleepsTaken(), before);
    // Nothing was sent to GL here, so the load info, which sending would otherwise free, is
    // released by the test.
    twLoadInfoFree(t->texWordLoadInfo);
    t->texWordLoadInfo = nullptr;
}

TEST_F(TexWords, ThePreviewModeRefusesRequestsAndThePendingCountStays) {
    writeTex("Signs", "veraviri_sign", 4, 4);
    writeLayout("English", "veraviri_sign", kImageLayout);
    loadAll();
    ASSERT_TRUE(texWordsInit());
    texWordsSetUseGl(true);
    BasicTexture* t = texFind("veraviri_sign");
    // A refused request returns 0 and must not raise the pending count, or a wait for zero would
    // never end. No callback is needed, as nothing is queued.
    EXPECT_EQ(texWordsRequestComposition(nullptr, t, true, nullptr), 0);
    EXPECT_EQ(texWordsPendingCount(), 0);
}

double g_now = 0;
TEST_F(TexWords, StatisticsMeasureOnceASecondAndShowThePendingCountInTheLastDigits) {
    // The test moves the clock by hand. The lambda has no captures, which is why g_now is a
    // global.
    texWordsSetClockForTests([] { return g_now; });
    g_now = 100;
    EXPECT_EQ(texWordsGetPixelsPerSecond(), 0);
    texWordsThrottle(12345, false);
    g_now = 100.5;
    EXPECT_EQ(texWordsGetPixelsPerSecond(), 0) << "less than a second: the previous rate";
    g_now = 101;
    // 12345 units in one second are shown as 12000: the rate is cut to whole thousands, which
    // leaves the last three digits for the pending count.
    EXPECT_EQ(texWordsGetPixelsPerSecond(), 12000);
    ASSERT_TRUE(texWordsInit());
    // Static, so that the posted job never holds the address of a dead local. It is set to false
    // separately because a static is initialised only once, even if the test is repeated.
    static std::atomic<bool> release;
    release = false;
    texWordsPost([](void* arg) {
        while (!static_cast<std::atomic<bool>*>(arg)->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, &release);
    // Only 0.2 seconds after the last measurement, so the rate stays 12000 and the one job held
    // back adds the 1.
    g_now = 101.2;
    EXPECT_EQ(texWordsGetPixelsPerSecond(), 12001);
    release = true;
    for (int i = 0; i < 2000 && texWordsPendingCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The shell reaches the layouts through the texture services and the developer commands.
TEST_F(TexWords, TheShellsServicesSelectTheLocaleLoadAndFlush) {
    // Starts from empty services, so that what is called below is what rendererInstall puts in.
    svcResetAll();
    rendererInstall();
    writeLayout("English", "veraviri_poster", kImageLayout);
    svcTextures().setTexWordLocale(0);
    EXPECT_EQ(texWordCount(), 0) << "before the headers nothing loads";
    ASSERT_TRUE(svcTextures().loadHeaders());
    EXPECT_EQ(texWordCount(), 1) << "the remembered locale loads with the headers";
    EXPECT_STREQ(texWordsCurrentLocale(), "English");
    writeLayout("French", "veraviri_poster", kImageLayout);
    devCmdServices().texWordsLoad("French");
    EXPECT_STREQ(texWordsCurrentLocale(), "French");
    EXPECT_NE(texWordFind("veraviri_poster", false), nullptr);
    devCmdServices().texWordFlush();
    EXPECT_TRUE(texWordsFlushSet());
    svcResetAll();
}

// ---- Saves

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves in a child: killed at three moments, and once with the file size limited to a few
// bytes (a full disk). Either way the old or the new file is left whole.
void expectWholeAfterKillsAndFullDisk(const std::string& path, const std::function<bool(int)>& save) {
    ASSERT_TRUE(save(0));
    const std::string first = readAll(path);
    ASSERT_TRUE(save(1));
    const std::string second = readAll(path);
    ASSERT_NE(first, second);
    for (int delayMs : {2, 7, 23}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop and so never returns into the test runner. SIGKILL
            // cannot be caught, so no cleanup runs, and the three delays hit the saves at
            // different points.
            for (int i = 0;; ++i) save(i % 2);
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string left = readAll(path);
        EXPECT_TRUE(left == first || left == second) << left.size();
    }
    const std::string before = readAll(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the size limit raises SIGXFSZ, which would end the child. Ignored, it lets the
        // write fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Saves the variant that is not on disk, so a write that got through would show as a
        // change. The exit code is 0 when the save reports failure, and _exit skips the exit
        // handlers and buffered output inherited from the parent.
        _exit(save(before == first ? 1 : 0) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the full disk is reported";
    EXPECT_EQ(readAll(path), before);
}

TEST_F(TexWords, ALayoutSaveLeavesTheOldOrTheNewFileNeverHalf) {
    writeLayout("English", "veraviri_poster", kImageLayout);
    loadAll();
    ASSERT_EQ(texWordCount(), 1);
    TexWordList one{};
    // The list only borrows the loaded layout, so just its array is destroyed afterwards.
    eaPush(&one.texWords, texWordAt(0));
    const std::string path = "texts/English/veraviri_poster.texword";
    expectWholeAfterKillsAndFullDisk(path, [&](int variant) {
        // Width 8 against 300 is what makes the two saved files differ.
        texWordAt(0)->size[0] = variant ? 300 : 8;
        return texWordsWriteFile(path.c_str(), &one);
    });
    eaDestroy(&one.texWords);
    texWordsLoad();
    ASSERT_EQ(texWordCount(), 1);
    EXPECT_EQ(eaSize(&texWordAt(0)->layers), 1) << "the saved file reads back";
}

TEST_F(TexWords, AMessageSaveLeavesTheOldOrTheNewFileNeverHalf) {
    std::filesystem::create_directories("texts/English");
    // The file starts with the UTF-8 byte order mark, which must not end up in the first key.
    std::ofstream("texts/English/textureWords.ms") << "\xEF\xBB\xBF\"VeraviriGreeting\" \"Hello\"\n";
    texWordsLoadMessageStore("English");
    MessageStore* store = texWordsMessageStore();
    ASSERT_NE(store, nullptr);
    char text[64];
    ASSERT_TRUE(msFindMessageCopy(store, "VeraviriGreeting", text, sizeof text));
    EXPECT_STREQ(text, "Hello");
    const std::string path = "texts/English/textureWords.ms";
    expectWholeAfterKillsAndFullDisk(path, [&](int variant) {
        // The second save adds a second long message; later saves write the same file again.
        const char* key = variant ? "VeraviriLongB" : "VeraviriLongA";
        // 4000 characters are far beyond the 16-byte limit of the full-disk run and give each save
        // more to write.
        const std::string words(4000, variant ? 'b' : 'a');
        msAddNewMessage(store, key, words.c_str(), nullptr);
        msSetChanged(store, key, true);
        return msSaveMessageStore(store);
    });
}

}  // namespace
