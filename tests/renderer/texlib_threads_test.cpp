// Texture requests made on the geometry loader thread (models asking for their textures while
// they load) against the main thread's requests, frame stamps, demand loads and take-overs of
// the same textures.
#include "anim/geoloader.h"
#include "file/conprint.h"
#include "platform/thread.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texlib.h"
#include "system/timing.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "../renderthread/rtfixture.h"
#include "texkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

using namespace textest;

void writeTex(const std::string& folder, const std::string& name) {
    Header header;
    header.width = header.height = 4;
    const std::string path = "texture_library/" + folder + "/" + name + ".texture";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, textureFile(header, folder + "/" + name, {}, ddsPayload(dxt(kFourDxt1), 4, 4, 1, counting(8))));
}

class TexLibThreads : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rec_.keepCalls = false;
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        conSetLinePrinter([](const char*) {});
        savedEnabled_ = rdrFeaturesEnabled;
        savedAllowed_ = rdrFeaturesAllowed;
        rdrFeaturesEnabled = rdrFeaturesAllowed = 0;
        for (const char* builtin : {"white", "grey", "black", "invisible", "dummy_bump"}) writeTex("system", builtin);
    }
    void TearDown() override {
        geoLoaderStopForTests();
        texLibraryResetForTests();
        rdrFeaturesEnabled = savedEnabled_;
        rdrFeaturesAllowed = savedAllowed_;
        conSetLinePrinter(nullptr);
        RecordingGl::TearDown();
    }

    vtrtest::TempDir dir_;
    vtrtest::ScopedCwd cwd_{dir_.path()};
    vtrtest::ErrorCapture errors_;
    uint32_t savedEnabled_ = 0, savedAllowed_ = 0;
};

constexpr int kTextures = 8;
constexpr int kRounds = 200;

struct Shared {
    BasicTexture* textures[kTextures];
    std::atomic<int> done{0};
};

// The loader side: every texture asked for at once from the loader, as a character's.
void loaderRequests(void* arg) {
    auto* s = static_cast<Shared*>(arg);
    for (int round = 0; round < kRounds; ++round)
        for (BasicTexture* t : s->textures) texLoad(t, kTexLoadNowFromLoader, kTexUseCharacter, 0);
    s->done.store(1);
}

TEST_F(TexLibThreads, LoaderThreadRequestsRaceTheMainThreadsUseOfTheSameTextures) {
    Shared shared;
    for (int i = 0; i < kTextures; ++i) writeTex("Walls", "Stone" + std::to_string(i));
    ASSERT_GT(texLoadHeaders(), 0);
    for (int i = 0; i < kTextures; ++i) {
        shared.textures[i] = texFind(("Stone" + std::to_string(i)).c_str());
        ASSERT_NE(shared.textures[i], nullptr);
    }
    geoLoaderStart();
    ASSERT_TRUE(geoLoaderPost(&loaderRequests, &shared));
    uint32_t stamp = 1;
    while (!shared.done.load()) {
        texSetFrameStamp(stamp++);
        for (BasicTexture* t : shared.textures) {
            texLoad(t, kTexLoadUseOnly, kTexUseParticles, 0);
            texDemandLoad(t);
        }
        texProcessFinishedLoads();
        texUnloadByBudget();
    }
    geoLoaderStopForTests();
    texProcessFinishedLoads();
    for (BasicTexture* t : shared.textures) {
        EXPECT_EQ(t->load_state[0], kTexLoaded) << t->name;
        // Both threads' use bits are kept.
        EXPECT_EQ(t->use & (kTexUseCharacter | kTexUseParticles), kTexUseCharacter | kTexUseParticles) << t->name;
    }
    EXPECT_EQ(texPendingLoads(), 0);
}

}  // namespace
