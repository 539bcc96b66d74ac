// Vorbis over memory: the memory callbacks, the size-class allocator, and decodes that match
// libvorbisfile's own file path.
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "oggkit.h"
#include "sound/oggalloc.h"
#include "sound/oggdecode.h"
#include "sound/sndfiles.h"

namespace {

using oggkit::Bytes;

TEST(OggMemFile, ReadsStopAtTheEnd) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    OggMemFile mem{bytes, 0, 10};
    uint8_t out[16] = {};
    struct Case {
        size_t elementSize, count, result;
        int32_t positionAfter;
    };
    // Elements of 4 from 10 bytes: 2 whole ones, the 2 bytes left count as none but are used.
    const Case cases[] = {{1, 4, 4, 4}, {4, 1, 1, 8}, {1, 16, 2, 10}, {1, 1, 0, 10}};
    // The cases share one file and run on from each other: 4 bytes, 4 more, the last 2, then none.
    for (const Case& c : cases) {
        EXPECT_EQ(oggMemRead(out, c.elementSize, c.count, &mem), c.result) << c.elementSize << "x" << c.count;
        EXPECT_EQ(mem.position, c.positionAfter);
    }
    // Each read writes from the start of the buffer. The last one that got anything left bytes 8
    // and 9 there, and the empty read after it changed nothing.
    EXPECT_EQ(std::memcmp(out, bytes + 8, 2), 0);
    mem.position = 0;
    EXPECT_EQ(oggMemRead(out, 4, 5, &mem), 2u) << "a short read returns whole elements";
    EXPECT_EQ(mem.position, 10);
    mem.position = 0;
    // The buffer holds only 16 bytes, so a count that was not cut to the 10 left would write past
    // it.
    EXPECT_EQ(oggMemRead(out, 1, SIZE_MAX, &mem), 10u) << "a huge count is cut to what is left";
}

TEST(OggMemFile, SeeksStayInsideTheFile) {
    const uint8_t bytes[100] = {};
    struct Case {
        int32_t from;
        int64_t offset;
        int origin;
        int32_t to;
    };
    // Positions are held between 0 and the size. An offset from SEEK_END counts backwards, unlike
    // fseek: 30 gives 70, and 150 would give -50 and stops at 0.
    const Case cases[] = {
        {0, 40, SEEK_SET, 40},   {40, 10, SEEK_CUR, 50}, {50, 500, SEEK_CUR, 100}, {0, 101, SEEK_SET, 100},
        {0, 30, SEEK_END, 70},   {0, 150, SEEK_END, 0},  {10, -20, SEEK_CUR, 0},   {0, -5, SEEK_SET, 0},
    };
    for (const Case& c : cases) {
        OggMemFile mem{bytes, c.from, 100};
        // A seek that had to be cut short still reports success.
        EXPECT_EQ(oggMemSeek(&mem, c.offset, c.origin), 0);
        EXPECT_EQ(mem.position, c.to) << c.from << " " << c.offset << " " << c.origin;
        EXPECT_EQ(oggMemTell(&mem), c.to);
    }
}

TEST(OggAlloc, BlocksComeFromTheirClassAndKeepTheirBytes) {
    // The counters cover the whole process, so what follows is compared with this starting point
    // and not with zero.
    const OggAllocStats before = oggAllocStats();
    auto* block = static_cast<uint8_t*>(oggMalloc(100));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    for (int i = 0; i < 100; ++i) block[i] = uint8_t(i);
    EXPECT_EQ(oggRealloc(block, 120), block) << "100 and 120 share the 128-byte class";
    EXPECT_EQ(oggBlockSize(block), 120u);
    for (int i = 100; i < 120; ++i) block[i] = uint8_t(i);
    // 700 is beyond the 640-byte class, so the block has to move, taking its 120 bytes along.
    auto* moved = static_cast<uint8_t*>(oggRealloc(block, 700));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(moved[i], uint8_t(i)) << i;
    oggFree(moved);

    struct Case {
        size_t size;
        int sizeClass;
    };
    // Both sides of each limit: 128 is the last size of class 1 and 129 the first of class 2. Size
    // 0 still gets a class, while a result of 0 means no class fits.
    const Case cases[] = {{0, 1}, {128, 1}, {129, 2}, {200, 2}, {640, 2}, {1024000, 11}, {1024001, 0}};
    for (const Case& c : cases) EXPECT_EQ(oggSizeClass(c.size), c.sizeClass) << c.size;

    void* small = oggMalloc(100);
    void* grown = oggRealloc(small, 200);
    EXPECT_EQ(oggSizeClass(oggBlockSize(grown)), 2);
    OggAllocStats now = oggAllocStats();
    // Pooled bytes count the whole class block, 640 for a request of 200. Heap bytes below count
    // the size asked for.
    EXPECT_EQ(now.pooledBytes - before.pooledBytes, 640);
    void* heap = oggCalloc(1, 1024001);
    now = oggAllocStats();
    EXPECT_EQ(now.heapBytes - before.heapBytes, 1024001) << "beyond the last class comes from the heap";
    EXPECT_EQ(static_cast<uint8_t*>(heap)[1024000], 0);
    oggFree(heap);
    oggFree(grown);
    oggFree(nullptr);
    now = oggAllocStats();
    EXPECT_EQ(now.allBytes, before.allBytes);
    EXPECT_EQ(now.pooledBytes, before.pooledBytes);
    EXPECT_EQ(now.heapBytes, before.heapBytes);
    // The peak stays after the block is freed, unlike the running counts.
    EXPECT_GE(now.heapPeak, 1024001);
}

// Borrows the bytes without copying, so the vector must outlive the data and every stream on it.
// The cast is there only because the field is not const.
SoundData dataOf(const Bytes& bytes, const char* name = "sound/ogg/test.ogg") {
    SoundData data;
    data.bytes = const_cast<uint8_t*>(bytes.data());
    data.size = int32_t(bytes.size());
    std::snprintf(data.name, sizeof data.name, "%s", name);
    return data;
}

// Decodes to the end in pieces of the given size and joins them. It stops at 0 or at an error
// alike, so callers compare the bytes to tell a full decode.
Bytes decodeAll(SoundStream& stream, int chunk) {
    Bytes out;
    Bytes buffer(static_cast<size_t>(chunk));
    stream.buffer = buffer.data();
    stream.bufferSize = chunk;
    for (int got; (got = oggDecode(&stream)) > 0;) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    // The buffer is local, so the stream must not keep pointing at it after the return.
    stream.buffer = nullptr;
    return out;
}

Bytes decodeAllPcm(SoundStream& stream) {
    Bytes out, buffer(3000);
    stream.buffer = buffer.data();
    stream.bufferSize = int32_t(buffer.size());
    for (int got; (got = kPcmDecoderOps.decode(&stream)) > 0;) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    kPcmDecoderOps.rewind(&stream);
    // Needs a sound of at least 3000 bytes, and leaves the stream that far in.
    EXPECT_EQ(kPcmDecoderOps.decode(&stream), 3000) << "a rewind reads from the start";
    stream.buffer = nullptr;
    return out;
}

TEST(OggDecoder, DecodesAsTheLibrarysFilePathDoes) {
    struct Case {
        int frames, rate, channels, chunk;
    };
    // The piece size must not show in the result: 1000 bytes takes many calls, while 100 mono
    // frames fit in one of 65536.
    const Case cases[] = {{22050, 22050, 1, 4096}, {30000, 44100, 2, 1000}, {100, 8000, 1, 65536}};
    for (const Case& c : cases) {
        const Bytes ogg = oggkit::sine(c.frames, c.rate, c.channels);
        int rate = 0, channels = 0;
        const Bytes expected = oggkit::decodeByFile(ogg, &rate, &channels);
        ASSERT_FALSE(expected.empty());
        SoundData data = dataOf(ogg);
        SoundStream stream;
        stream.data = &data;
        const int live = oggLiveDecoderCount();
        ASSERT_TRUE(oggInitDecoder(&stream));
        EXPECT_EQ(oggLiveDecoderCount(), live + 1);
        EXPECT_EQ(stream.rate, c.rate);
        EXPECT_EQ(stream.channels, c.channels);
        // The total is known as soon as the decoder opens, before anything is decoded.
        EXPECT_EQ(stream.totalBytes, int64_t(expected.size()));
        EXPECT_EQ(decodeAll(stream, c.chunk), expected) << c.frames << " frames";
        oggRewindDecoder(&stream);
        EXPECT_EQ(decodeAll(stream, c.chunk), expected) << "after a rewind";
        oggFreeDecoder(&stream);
        EXPECT_EQ(oggLiveDecoderCount(), live);
        EXPECT_EQ(oggDecode(&stream), -1) << "a closed decoder reads nothing";
    }
}

TEST(OggDecoder, BadBytesFailOnlyTheirStream) {
    const Bytes good = oggkit::sine(20000);
    const Bytes expected = oggkit::decodeByFile(good);
    Bytes garbage(4000, 0x5A);
    Bytes headersOnly(good.begin(), good.begin() + 200);
    Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    Bytes flipped = good;
    // Damages 64 bytes a third of the way in and leaves the length as it was.
    for (size_t i = flipped.size() / 3; i < flipped.size() / 3 + 64; ++i) flipped[i] ^= 0xFF;

    for (const Bytes* bad : {&garbage, &headersOnly}) {
        SoundData data = dataOf(*bad);
        SoundStream stream;
        stream.data = &data;
        EXPECT_FALSE(oggInitDecoder(&stream));
        EXPECT_EQ(stream.channels, 0);
        EXPECT_EQ(stream.rate, 0);
        // Freeing must also work on a stream whose decoder failed to open.
        oggFreeDecoder(&stream);
    }
    for (const Bytes* damaged : {&truncated, &flipped}) {
        SoundData data = dataOf(*damaged);
        SoundStream stream;
        stream.data = &data;
        // Damaged files may open or not, and both are accepted. If one opens, decoding must come
        // to an end and give at most two 4096-byte buffers more than the good file.
        if (!oggInitDecoder(&stream)) continue;
        const Bytes got = decodeAll(stream, 4096);
        EXPECT_LE(got.size(), expected.size() + 8192);
        oggFreeDecoder(&stream);
    }
    SoundData none;
    SoundStream empty;
    empty.data = &none;
    EXPECT_FALSE(oggInitDecoder(&empty)) << "a file that could not be read";
    oggFreeDecoder(&empty);
}

TEST(OggToPcm, WholeDecodesAreCachedWithinTheirBudget) {
    const Bytes ogg = oggkit::sine(22050, 22050, 2);
    const Bytes expected = oggkit::decodeByFile(ogg);
    SoundData data = dataOf(ogg);
    // The budget is one byte short of the decoded size, so the file is refused and no samples are
    // left behind.
    EXPECT_FALSE(oggToPcm(&data, int64_t(expected.size()) - 1)) << "a file claiming more than the budget";
    EXPECT_EQ(data.pcm, nullptr);
    ASSERT_TRUE(oggToPcm(&data, 32 << 20));
    ASSERT_EQ(data.pcmBytes, int32_t(expected.size()));
    EXPECT_EQ(std::memcmp(data.pcm, expected.data(), expected.size()), 0);
    EXPECT_EQ(data.pcmRate, 22050);
    EXPECT_EQ(data.pcmChannels, 2);

    SoundStream stream;
    stream.data = &data;
    // This decoder reads the samples cached above, and must give the same length and bytes as
    // decoding the file does.
    ASSERT_TRUE(kPcmDecoderOps.init(&stream));
    EXPECT_EQ(stream.totalBytes, int64_t(expected.size()));
    EXPECT_EQ(decodeAllPcm(stream), expected);
    // The samples come from the Ogg allocator, so they go back through oggFree.
    oggFree(data.pcm);
}

}  // namespace
