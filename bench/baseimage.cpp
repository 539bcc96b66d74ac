// The base image decode beside zlib's plain inflate of the same bytes: a whole image (inflate,
// then the binary form read into a scratch base and swapped in) and a difference (inflate, the
// byte difference applied to the held image, then the same read), for a base of 12 rooms of 3 x 3
// blocks with 16 items each.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bases/base.h"
#include "bases/baseimage.h"
#include "bases/baseimagekit.h"
#include "core/earray.h"
#include "core/estring.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/parserbin.h"

namespace {

constexpr int kRooms = 12;
constexpr int kItemsPerRoom = 16;

std::string imageOf(int movedItem) {
    Base base{};
    base.roomBlockSize = 32;
    for (int r = 0; r < kRooms; ++r) {
        auto* room = static_cast<BaseRoom*>(std::calloc(1, sizeof(BaseRoom)));
        room->id = r + 1;
        room->size[0] = room->size[1] = 3;
        room->blockSize = 32;
        room->pos[0] = float(128 * (r % 4));
        room->pos[2] = float(128 * (r / 4));
        roomAllocArrays(room);
        roomReset(nullptr, room);
        for (int i = 0; i < kItemsPerRoom; ++i) {
            auto* item = static_cast<RoomDetail*>(std::calloc(1, sizeof(RoomDetail)));
            identityMat3(item->mat);
            item->mat[3][0] = float(4 + 5 * i + (r * kItemsPerRoom + i == movedItem ? 1 : 0));
            item->mat[3][2] = float(8 + i);
            item->id = r * kItemsPerRoom + i + 1;
            eaPush(&room->details, item);
        }
        eaPush(&base.rooms, room);
    }
    char* image = nullptr;
    baseToBinary(&base, &image);
    std::string out(image, size_t(estrLength(&image)));
    estrDestroy(&image);
    baseClear(&base);
    return out;
}

struct Images {
    std::string first, second;
    Packet* whole;
    Packet* difference;
    std::string zipped;   // the whole image's zlib stream, as the block carries it
};

const Images& images() {
    static const Images im = [] {
        parserBinSetBaseLayoutTable(ParseBase);
        Images out;
        out.first = imageOf(-1);
        out.second = imageOf(37);
        Packet* w = pktCreate(__FILE__, __LINE__);
        baseimagekit::writeWhole(w, out.first, 1);
        out.whole = vtrtest::receivedCopy(w);
        pktFree(w);
        w = pktCreate(__FILE__, __LINE__);
        baseimagekit::writeDiff(w, out.first, out.second, 2);
        out.difference = vtrtest::receivedCopy(w);
        pktFree(w);
        uLongf size = compressBound(uLong(out.first.size()));
        out.zipped.resize(size);
        compress2(reinterpret_cast<Bytef*>(out.zipped.data()), &size, reinterpret_cast<const Bytef*>(out.first.data()),
                  uLong(out.first.size()), 5);
        out.zipped.resize(size);
        return out;
    }();
    return im;
}

void BM_BaseImageWhole(benchmark::State& state) {
    const Images& im = images();
    for (auto _ : state) {
        bsRewind(&im.whole->stream);
        benchmark::DoNotOptimize(baseReceive(im.whole, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(im.first.size()));
    baseClear(&g_base);
}
BENCHMARK(BM_BaseImageWhole)->Unit(benchmark::kMicrosecond);

void BM_BaseImageDifference(benchmark::State& state) {
    const Images& im = images();
    for (auto _ : state) {
        state.PauseTiming();
        bsRewind(&im.whole->stream);
        baseReceive(im.whole, 0);
        bsRewind(&im.difference->stream);
        state.ResumeTiming();
        benchmark::DoNotOptimize(baseReceive(im.difference, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(im.second.size()));
    baseClear(&g_base);
}
BENCHMARK(BM_BaseImageDifference)->Unit(benchmark::kMicrosecond);

// The peer: zlib's one-shot inflate of the same image, nothing read from it.
void BM_ZlibInflate(benchmark::State& state) {
    const Images& im = images();
    std::vector<Bytef> out(im.first.size() + 1);
    for (auto _ : state) {
        uLongf size = uLongf(im.first.size());
        uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(im.zipped.data()), uLong(im.zipped.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(im.first.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
