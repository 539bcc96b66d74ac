// Bit streams on several threads: per-thread string buffers and the shared inflater.
#include "net/bitstream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Growth callback passed to initBitStream. It reaches the owning vector through ownerBlock,
// doubles it, and sets data and capacity again because resize may move the storage. Doubling needs
// a non-empty vector; here it starts at 64 bytes and goes to 128, 256 and so on.
int growVector(BitStream* bs) {
    auto* v = static_cast<std::vector<uint8_t>*>(bs->ownerBlock);
    v->resize(v->size() * 2);
    bs->data = v->data();
    bs->capacity = uint32_t(v->size());
    return 1;
}

TEST(BitStreamThreads, StringBuffersAndTheSharedInflaterAreSafe) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 60;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([t, &failures] {
            const std::string text = "thread " + std::to_string(t) + std::string(400, char('a' + t));
            for (int round = 0; round < kRounds; round++) {
                std::vector<uint8_t> buffer(64);
                BitStream bs;
                initBitStream(&bs, buffer.data(), uint32_t(buffer.size()), 1, growVector);
                // Must be set before any write that can outgrow the buffer, since growVector
                // dereferences it.
                bs.ownerBlock = &buffer;
                bsWriteBitsPack(&bs, 1, uint32_t(round));
                // Each text is 408 characters, so eight of them cannot fit in the first 64 bytes
                // and growVector has to run.
                for (int i = 0; i < 8; i++) bsWriteStringAligned(&bs, text.c_str());
                bsCompress(&bs, 0, nullptr);
                bsChangeMode(&bs, kBsModeRead);
                bsDecompress(&bs, 0, nullptr);
                if (bs.errorFlags || bsReadBitsPack(&bs, 1) != uint32_t(round)) failures++;
                // The text stays this thread's while the other threads read theirs.
                const char* first = bsReadStringNoLen(&bs);
                // Lets other threads read their strings between this read and the comparison, so a
                // buffer shared by threads would show up as a changed text.
                std::this_thread::yield();
                if (first != text) failures++;
                for (int i = 1; i < 8; i++)
                    if (bsReadStringNoLen(&bs) != text) failures++;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
