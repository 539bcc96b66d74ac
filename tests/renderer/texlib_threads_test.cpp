// Texture requests made on the geometry loader thread (models asking for their textures while
// they load) against the main thread's requests, frame stamps, demand loads and take-overs of
// the same textures.
#include "renderer/texfile.h"
#include "texlibfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

namespace {

using namespace textest;

class TexLibThreads : public TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        conSetLinePrinter([](const char*) {});
    }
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
    for (int i = 0; i < kTextures; ++i) writeTex("Walls", "Stone" + std::to_string(i), 4, 4);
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

// Face 0 of a cube map asked for from the loader: the other faces' records (their target, face,
// clamp bits and shared GL name) are read by the main thread's drawing meanwhile, so only the
// main thread writes them.
struct CubeShared {
    BasicTexture* face0;
    std::atomic<int> done{0};
};

void loaderCubeRequests(void* arg) {
    auto* s = static_cast<CubeShared*>(arg);
    for (int round = 0; round < kRounds; ++round) texLoad(s->face0, kTexLoadNowFromLoader, kTexUseDefault, 0);
    s->done.store(1);
}

TEST_F(TexLibThreads, ACubeMapAskedForFromTheLoaderSetsItsFacesUpOnTheMainThread) {
    for (int face = 0; face < 6; ++face) writeTex("Sky", "Dusk_cubemap" + std::to_string(face), 4, 4, kTexFileCubemap);
    ASSERT_GT(texLoadHeaders(), 0);
    BasicTexture* faces[6];
    for (int face = 0; face < 6; ++face) {
        faces[face] = texFind(("Dusk_cubemap" + std::to_string(face)).c_str());
        ASSERT_NE(faces[face], nullptr);
    }
    CubeShared shared;
    shared.face0 = faces[0];
    geoLoaderStart();
    ASSERT_TRUE(geoLoaderPost(&loaderCubeRequests, &shared));
    uint64_t seen = 0;
    // At least one pass even when the loader is already through: the faces are read either way.
    do {
        texProcessFinishedLoads();
        for (int face = 1; face < 6; ++face)
            seen += faces[face]->target + faces[face]->cube_face + faces[face]->trick_flags + uint32_t(faces[face]->id);
    } while (!shared.done.load());
    // The last request may still be decoding when the loader's calls return: the faces are
    // waited for, not the count of requests.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do texProcessFinishedLoads();
    while ((texPendingLoads() > 0 ||
            std::atomic_ref<int32_t>(faces[0]->load_state[0]).load(std::memory_order_acquire) != kTexLoaded) &&
           std::chrono::steady_clock::now() < until);
    texProcessFinishedLoads();
    geoLoaderStopForTests();
    for (int face = 1; face < 6; ++face) seen += faces[face]->cube_face;
    EXPECT_GT(seen, 0u);
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(faces[face]->load_state[0], kTexLoaded) << face;
        EXPECT_EQ(faces[face]->id, faces[0]->id) << face;
        EXPECT_EQ(faces[face]->cube_face, face);
    }
    EXPECT_NE(faces[0]->id, 0);
    for (int face = 1; face < 6; ++face) EXPECT_EQ(faces[face]->target, kGlCubeFacePosX + uint32_t(face));
}

}  // namespace
