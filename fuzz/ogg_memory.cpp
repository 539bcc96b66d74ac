// Fuzzes Vorbis decoding over memory as a voice and the PCM cache use it: open, read in pieces,
// rewind and read again, close, then the whole-file decode within a budget. A stream that opens
// must state a format, and no read may fill more than its buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzzutil.h"
#include "sound/oggalloc.h"
#include "sound/oggdecode.h"
#include "sound/sndfiles.h"

namespace {
constexpr int kChunk = 4096;
constexpr int kMaxReads = 512;
constexpr int64_t kPcmBudget = 4 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    SoundData sound;
    sound.bytes = bytes.data();
    sound.size = int32_t(bytes.size());
    SoundStream stream;
    stream.data = &sound;
    std::vector<uint8_t> buffer(kChunk);
    if (oggInitDecoder(&stream)) {
        fuzz::check(stream.channels > 0 && stream.rate > 0 && stream.totalBytes >= 0);
        stream.buffer = buffer.data();
        stream.bufferSize = kChunk;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kMaxReads; ++i) {
                const int got = oggDecode(&stream);
                fuzz::check(got <= kChunk);
                if (got <= 0) break;
            }
            oggRewindDecoder(&stream);
        }
    }
    oggFreeDecoder(&stream);
    if (oggToPcm(&sound, kPcmBudget)) {
        fuzz::check(sound.pcmBytes > 0 && sound.pcmBytes <= kPcmBudget);
        oggFree(sound.pcm);
    }
    return 0;
}
