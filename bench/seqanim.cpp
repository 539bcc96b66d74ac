// A frame of the sequencer for 1,000 entities of 40 bones (move selection with an unchanged
// state, then posing every bone from a 60-frame animation) beside a bare glm loop that samples
// the same keys, slerps between them and composes each bone's local matrix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "anim/seqpose.h"
#include "anim/seqskel.h"
#include "core/earray.h"
#include "support/world/animwriter.h"

namespace {

constexpr int kEntities = 1000;
constexpr int kBones = 40;
constexpr int kFrames = 60;

std::array<float, 4> keyRot(int bone, int frame) {
    const float a = 0.01f * float(frame) + 0.1f * float(bone);
    return {std::sin(a) * 0.6f, std::sin(a) * 0.8f, 0, std::cos(a)};
}

std::string animFile() {
    vtrtest::AnimFileDesc desc;
    desc.name = "BENCH/WALK";
    desc.baseName = desc.name;
    // Sixty keys are numbered 0 to 59, so the length is the last frame's number, not the key
    // count.
    desc.length = kFrames - 1;
    desc.hasHierarchy = true;
    for (int b = 0; b < kBones; ++b) {
        vtrtest::AnimTrackDesc t;
        t.boneId = int8_t(b);
        t.flags = kAnimRotFull | kAnimPosFull;
        for (int f = 0; f < kFrames; ++f) {
            t.rotations.push_back(keyRot(b, f));
            t.positions.push_back({0, 1, 0.1f * float(f % 3)});
        }
        desc.tracks.push_back(t);
        // A spine of ten with three limbs of ten hanging from its top.
        const int child = b + 1 < kBones && (b + 1) % 10 != 0 ? b + 1 : -1;
        // Entries are child, sibling, bone. Bones 9, 19, 29 and 39 end a chain and get child -1;
        // bone 10 names 20 as its sibling and 20 names 30, which links the three limbs.
        const int sibling = b == 10 || b == 20 ? b + 10 : -1;
        desc.hierarchy.entries.push_back({child, sibling, b});
    }
    // The loop left bone 9 without a child. Pointing it at 10 hangs all three limbs there, as 20
    // and 30 are reached through the siblings.
    desc.hierarchy.entries[9][0] = 10;
    return vtrtest::animWriteFile(desc);
}

// The instances and the move tables hold pointers to this object's own members, so it must stay at
// one address for as long as the instances are used.
struct World {
    EntType type{};
    Sequencer seq{};
    SeqMove move{};
    MoveType moveType{};
    SeqAnim anim{};
    SkeletonAnimTrack* track = nullptr;
    std::vector<SeqInst*> insts;

    World() {
        gfxTreeInitCharacterAndFxTree();
        std::string file = animFile();
        // The track outlives the local string, so the loader is given a heap copy that this
        // constructor does not free.
        auto* image = static_cast<uint8_t*>(std::malloc(file.size()));
        std::memcpy(image, file.data(), file.size());
        track = animLoadFromImage(image, file.size(), "BENCH/WALK");
        type.animScale = 1;
        anim.firstFrame = 0;
        anim.lastFrame = kFrames - 1;
        anim.track = track;
        moveType.ragdoll = -1;
        moveType.scale = 1;
        eaPush(&moveType.anims, &anim);
        move.name = "Walk";
        move.scale = 1;
        move.interpolate = 5;
        move.flags = kMoveCycle;
        eaPush(&move.types, &moveType);
        eaPush(&seq.moves, &move);
        for (int i = 0; i < kEntities; ++i) {
            SeqInst* inst = seqAllocInst(nullptr);
            inst->type = &type;
            inst->info = &seq;
            inst->sizeFactor = 1;
            seqSetMove(&move, inst, false);
            // Start frames are spread over the cycle, so instance 61 starts at frame 1. Set after
            // seqSetMove so that this value is the one that stands.
            inst->anim.frame = float(i % kFrames);
            // The skeleton has to exist before the next calls, which start from gfxRoot->child.
            seqBuildSkeleton(track->hierarchy, track->hierarchy->root, inst->gfxRoot, inst);
            seqAttachBoneTracks(track, track, inst->gfxRoot->child, inst->basePos, "BENCH/WALK");
            seqAllocLastBoneTransforms(inst);
            markUsed(inst->gfxRoot->child);
            insts.push_back(inst);
        }
    }
    // Siblings are walked by the loop and children by recursion, so the depth follows the longest
    // child chain, here 20 bones. The assignment replaces any flags the node had.
    static void markUsed(GfxNode* n) {
        for (; n; n = n->next) {
            n->usageFlags = kGfxUseCarriesSkin;
            markUsed(n->child);
        }
    }
};

// Built on the first call, which the benchmark makes before its timed loop. Later runs reuse the
// same instances, with their frames where the last run left them.
World& world() {
    static World w;
    return w;
}

void BM_SeqSelectAndAnimate(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        for (SeqInst* inst : w.insts) {
            seqSelectMove(inst, 0.7f);
            seqAnimate(inst);
        }
        benchmark::ClobberMemory();
    }
    // One item is one bone posed: 40,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kEntities * kBones);
}
BENCHMARK(BM_SeqSelectAndAnimate)->Unit(benchmark::kMicrosecond);

// The same keys, slerped and composed into local matrices, without a sequencer.
void BM_GlmSlerpCompose(benchmark::State& state) {
    std::vector<glm::quat> keys(size_t(kBones) * kFrames);
    std::vector<glm::vec3> pos(size_t(kBones) * kFrames);
    for (int b = 0; b < kBones; ++b) {
        for (int f = 0; f < kFrames; ++f) {
            const auto q = keyRot(b, f);
            // glm's constructor takes w first, while keyRot returns it last.
            keys[size_t(b * kFrames + f)] = glm::quat(q[3], q[0], q[1], q[2]);
            pos[size_t(b * kFrames + f)] = glm::vec3(0, 1, 0.1f * float(f % 3));
        }
    }
    std::vector<float> frames(kEntities);
    for (int i = 0; i < kEntities; ++i) frames[size_t(i)] = float(i % kFrames);
    std::vector<glm::mat4> out(size_t(kEntities) * kBones);
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) {
            float& fr = frames[size_t(i)];
            fr += 0.7f;
            // Wraps by 59, not 60: 58.6 + 0.7 = 59.3 becomes 0.3. A frame of exactly 59 stays, and
            // then f1 falls back to 0 to keep the index inside the bone's keys, with t at 0.
            if (fr > kFrames - 1) fr -= kFrames - 1;
            const int f0 = int(fr), f1 = f0 + 1 < kFrames ? f0 + 1 : 0;
            const float t = fr - float(f0);
            for (int b = 0; b < kBones; ++b) {
                const size_t k = size_t(b * kFrames);
                glm::quat q = glm::slerp(keys[k + size_t(f0)], keys[k + size_t(f1)], t);
                glm::mat4 m = glm::mat4_cast(q);
                // glm matrices are column-major, so the fourth column holds the translation.
                m[3] = glm::vec4(glm::mix(pos[k + size_t(f0)], pos[k + size_t(f1)], t), 1);
                out[size_t(i * kBones + b)] = m;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities * kBones);
}
BENCHMARK(BM_GlmSlerpCompose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
