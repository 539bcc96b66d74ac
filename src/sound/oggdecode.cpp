// Vorbis over memory through vorbisfile's callbacks, and the reader of cached PCM.
#include "sound/oggdecode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include <vorbis/vorbisfile.h>

#include "platform/thread.h"
#include "sound/sndfiles.h"

// Lives in one block from oggCalloc and must not move while open: the library holds the address of
// mem as its data source. The links are meaningful only while open is 1.
struct OggDecoder {
    OggVorbis_File file;
    OggMemFile mem;
    int bitstream;
    OggAllocCharge charge;
    OggDecoder* next;
    OggDecoder* prev;
    char name[kOggDecoderNameSize];
    int open;
};

namespace {

// Head of the list of open decoders; g_liveCount changes together with it.
OggDecoder* g_live = nullptr;
int g_liveCount = 0;

// Charges the decoder's allocations to it for the length of one library call.
class Current {
public:
    explicit Current(OggDecoder* d) { oggSetCharge(&d->charge); }
    // Sets the charge to nobody instead of restoring an earlier one, so two of these must not be
    // nested: the inner one's end would leave the outer call uncharged.
    ~Current() { oggSetCharge(nullptr); }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
};

size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
    return oggMemRead(buffer, size, count, source);
}
int seekCallback(void* source, ogg_int64_t offset, int origin) { return oggMemSeek(source, offset, origin); }
int closeCallback(void* source) { return oggMemClose(source); }
long tellCallback(void* source) { return oggMemTell(source); }

constexpr ov_callbacks kCallbacks = {&readCallback, &seekCallback, &closeCallback, &tellCallback};

// Only for a decoder that is in the list: one with no prev is taken to be the head, and g_live is
// overwritten.
void unlink(OggDecoder* d) {
    if (d->prev) d->prev->next = d->next;
    else g_live = d->next;
    if (d->next) d->next->prev = d->prev;
    d->next = d->prev = nullptr;
}

void copyName(char* out, size_t size, const char* name) { std::snprintf(out, size, "%s", name ? name : ""); }

}  // namespace

// Reads like fread and returns whole elements. With 10 bytes left, 8 elements of 4 are cut to 3,
// or 12 bytes, then to 10; all 10 are copied and passed over, and 2 is returned.
size_t oggMemRead(void* buffer, size_t elementSize, size_t count, void* source) {
    auto* mem = static_cast<OggMemFile*>(source);
    if (!mem || !elementSize || mem->position >= mem->size) return 0;
    const size_t left = size_t(mem->size - mem->position);
    // The product cannot wrap: the count is cut to what is left first.
    const size_t n = std::min(left, std::min(count, left / elementSize + 1) * elementSize);
    std::memcpy(buffer, mem->data + mem->position, n);
    mem->position += int32_t(n);
    return elementSize == 1 ? n : n / elementSize;
}

int oggMemSeek(void* source, int64_t offset, int origin) {
    auto* mem = static_cast<OggMemFile*>(source);
    if (!mem) return -1;
    int64_t at = mem->position;
    if (origin == SEEK_SET) at = offset;
    else if (origin == SEEK_CUR) at += offset;
    else if (origin == SEEK_END) at = int64_t(mem->size) - offset;
    else return -1;
    // A target outside the data is moved to the nearest end and still reported as success: seeking
    // to 1200 in 1000 bytes lands on 1000, where the next read returns 0.
    mem->position = int32_t(std::clamp<int64_t>(at, 0, mem->size));
    return 0;
}

// Nothing to release: the bytes belong to the stream's SoundData, not to the reader.
int oggMemClose(void*) { return 0; }

long oggMemTell(void* source) {
    const auto* mem = static_cast<const OggMemFile*>(source);
    return mem ? long(mem->position) : -1;
}

// Opens the stream's data, reusing a decoder block left from an earlier call. After a failure the
// block can remain in stream->ogg with open at 0, so the caller still has to use oggFreeDecoder.
bool oggInitDecoder(SoundStream* stream) {
    if (!stream || !stream->data) return false;
    // Must come before the memset below, which would otherwise wipe an open library state and the
    // links of a decoder still in the list.
    oggResetDecoder(stream);
    if (!stream->ogg) {
        // Taken while no Current exists here, so the decoder block itself is not part of the
        // decoder's charge.
        void* block = oggCalloc(1, sizeof(OggDecoder));
        if (!block) return false;
        stream->ogg = new (block) OggDecoder{};
    }
    OggDecoder* d = stream->ogg;
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    stream->rate = stream->channels = 0;
    stream->totalBytes = 0;
    d->mem = {stream->data->bytes, 0, stream->data->bytes ? stream->data->size : 0};
    copyName(d->name, sizeof d->name, stream->data->name);
    if (!d->mem.data) return false;
    {
        Current current(d);
        // On failure open stays 0 and the decoder is not yet linked, so a later reset neither
        // clears nor unlinks it.
        if (ov_open_callbacks(&d->mem, &d->file, nullptr, 0, kCallbacks) != 0) return false;
    }
    ++g_liveCount;
    d->open = 1;
    d->next = g_live;
    if (g_live) g_live->prev = d;
    g_live = d;
    Current current(d);
    const vorbis_info* info = ov_info(&d->file, -1);
    const ogg_int64_t samples = ov_pcm_total(&d->file, -1);
    if (info) {
        stream->rate = int32_t(info->rate);
        stream->channels = info->channels;
    }
    // The file states its own length: kept in 64 bits, and never below 0.
    stream->totalBytes = samples > 0 && stream->channels > 0 ? int64_t(samples) * stream->channels * 2 : 0;
    return true;
}

// Returns the bytes written, 0 at the end of the stream, and -1 without an open decoder or buffer
// or when an error comes before any data.
int oggDecode(SoundStream* stream) {
    OggDecoder* d = stream ? stream->ogg : nullptr;
    if (!d || !d->open || !stream->buffer || stream->bufferSize <= 0) return -1;
    Current current(d);
    int filled = 0;
    int sincePause = 0;
    // ov_read may return far less than asked for, so it is called until the buffer is full or the
    // stream ends.
    while (filled < stream->bufferSize) {
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
        const long got = ov_read(&d->file, reinterpret_cast<char*>(stream->buffer) + filled, stream->bufferSize - filled,
                                 0, 2, 1, &d->bitstream);
        // Data decoded before an error is still handed over; the error is returned only when
        // nothing was filled.
        if (got < 0 && got != OV_HOLE) return filled ? filled : -1;
        if (got == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
        if (got == 0) break;
        filled += int(got);
        sincePause += int(got);
        while (sincePause >= kOggYieldBytes) {
            // Subtracting keeps the surplus, so the short sleeps follow the number of bytes
            // decoded however large each read was.
            sincePause -= kOggYieldBytes;
            threadSleepMs(1);
        }
    }
    return filled;
}

// Closes the file but keeps the decoder block for reuse. A second call does nothing, because open
// is already 0.
void oggResetDecoder(SoundStream* stream) {
    OggDecoder* d = stream ? stream->ogg : nullptr;
    if (!d || !d->open) return;
    {
        Current current(d);
        // Runs under Current so that what the library frees comes off the same charge its
        // allocations went to.
        ov_clear(&d->file);
    }
    --g_liveCount;
    d->open = 0;
    unlink(d);
}

void oggRewindDecoder(SoundStream* stream) {
    OggDecoder* d = stream ? stream->ogg : nullptr;
    if (!d || !d->open) return;
    Current current(d);
    // Goes back to the first byte of the open file, so the rate, channels and length found by
    // oggInitDecoder remain in use.
    ov_raw_seek(&d->file, 0);
}

void oggFreeDecoder(SoundStream* stream) {
    if (!stream || !stream->ogg) return;
    // Has to come first: the library state and the list links are inside the block about to be
    // freed.
    oggResetDecoder(stream);
    oggFree(stream->ogg);
    stream->ogg = nullptr;
}

// Needs a non-null stream with data set. Succeeds even without cached PCM; the size is then 0 and
// pcmDecode returns 0.
bool pcmInitDecoder(SoundStream* stream) {
    const SoundData* data = stream->data;
    stream->pcm = {data->pcm, 0, data->pcm ? data->pcmBytes : 0};
    stream->rate = data->pcmRate;
    stream->channels = data->pcmChannels;
    stream->totalBytes = stream->pcm.size;
    return true;
}

int pcmDecode(SoundStream* stream) {
    PcmReader& r = stream->pcm;
    if (!r.data || !stream->buffer || stream->bufferSize <= 0) return 0;
    // The last piece is cut to what is left: 10000 bytes through a 4096-byte buffer come out as
    // 4096, 4096 and 1808, then 0.
    const int n = std::min(stream->bufferSize, r.size - r.position);
    if (n <= 0) return 0;
    std::memcpy(stream->buffer, r.data + r.position, size_t(n));
    r.position += n;
    return n;
}

void pcmRewind(SoundStream* stream) { stream->pcm.position = 0; }

namespace {
// The samples belong to the SoundData and nothing was allocated, but the table needs an entry for
// this step.
void pcmClose(SoundStream*) {}
}  // namespace

// Both tables fill the same slots in the same order: init, decode, reset, rewind.
const SoundDecoderOps kOggDecoderOps = {&oggInitDecoder, &oggDecode, &oggResetDecoder, &oggRewindDecoder};
const SoundDecoderOps kPcmDecoderOps = {&pcmInitDecoder, &pcmDecode, &pcmClose, &pcmRewind};

// Decodes a whole sound into data->pcm, returning true at once if that is already set. On success
// data holds a block from oggMalloc, which has to be released with oggFree.
bool oggToPcm(SoundData* data, int64_t limitBytes) {
    if (!data || data->pcm) return data && data->pcm;
    SoundStream stream;
    stream.data = data;
    bool done = false;
    // The length comes from the file: refused past the budget rather than trusted.
    if (oggInitDecoder(&stream) && stream.totalBytes > 0 && stream.totalBytes <= limitBytes &&
        stream.totalBytes <= INT32_MAX) {
        auto* pcm = static_cast<uint8_t*>(oggMalloc(size_t(stream.totalBytes)));
        if (pcm) {
            stream.buffer = pcm;
            stream.bufferSize = int32_t(stream.totalBytes);
            const int filled = oggDecode(&stream);
            if (filled > 0) {
                // A file shorter than it claims keeps only what decoded.
                data->pcm = pcm;
                // Holds the decoded length, which can be less than the size allocated.
                data->pcmBytes = filled;
                data->pcmRate = stream.rate;
                data->pcmChannels = stream.channels;
                done = true;
            } else {
                oggFree(pcm);
            }
        }
    }
    // Reached on failure too, since a failed init can leave a decoder block behind. It does not
    // touch the PCM block, which came from a separate allocation.
    oggFreeDecoder(&stream);
    return done;
}

int oggLiveDecoderCount() { return g_liveCount; }
