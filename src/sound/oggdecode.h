// Vorbis decoding of a file held in memory: the memory callbacks, the decoder record and its
// open, read, close and rewind, the same operations over cached PCM, and the whole-file decode
// of the PCM cache. Sound thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/oggalloc.h"

struct SoundData;
struct OggDecoder;

inline constexpr size_t kOggDecoderNameSize = 128;
inline constexpr int kOggYieldBytes = 300000;   // whole decodes pause 1 ms after each of these

struct OggMemFile {
    const uint8_t* data;
    int32_t position;
    int32_t size;
};

struct PcmReader {
    const uint8_t* data;
    int32_t position;
    int32_t size;
};

// A voice's stream as the decoders see it: the file, its format once open, and the buffer a
// read fills.
struct SoundStream {
    SoundData* data = nullptr;
    OggDecoder* ogg = nullptr;    // reused across opens
    PcmReader pcm{};
    int32_t rate = 0;
    int32_t channels = 0;
    int64_t totalBytes = 0;       // decoded length the file states
    uint8_t* buffer = nullptr;
    int32_t bufferSize = 0;
};

struct SoundDecoderOps {
    bool (*init)(SoundStream* stream);
    int (*decode)(SoundStream* stream);   // bytes filled, -1 on a failed or closed decoder
    void (*reset)(SoundStream* stream);
    void (*rewind)(SoundStream* stream);
};
extern const SoundDecoderOps kOggDecoderOps;
extern const SoundDecoderOps kPcmDecoderOps;

// The callbacks handed to the library, source an OggMemFile.
size_t oggMemRead(void* buffer, size_t elementSize, size_t count, void* source);
int oggMemSeek(void* source, int64_t offset, int origin);
int oggMemClose(void* source);
long oggMemTell(void* source);

bool oggInitDecoder(SoundStream* stream);
int oggDecode(SoundStream* stream);
void oggResetDecoder(SoundStream* stream);
void oggRewindDecoder(SoundStream* stream);
// Closes the stream's decoder and gives its record back.
void oggFreeDecoder(SoundStream* stream);

bool pcmInitDecoder(SoundStream* stream);
int pcmDecode(SoundStream* stream);
void pcmRewind(SoundStream* stream);

// Decodes the whole file into data's PCM fields, within limitBytes of PCM. True when data now
// has PCM.
bool oggToPcm(SoundData* data, int64_t limitBytes);

// Open decoders, for the memory display and the tests.
int oggLiveDecoderCount();
