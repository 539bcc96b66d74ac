// Ogg Vorbis files for the sound tests, made with libvorbisenc: sines of a length, rate and
// channel count, and the PCM libvorbisfile's own file path decodes from the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace oggkit {

using Bytes = std::vector<uint8_t>;

inline void append(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// frames samples per channel of a sine (each channel its own pitch), at quality 0.1.
inline Bytes sine(int frames, int rate = 22050, int channels = 1, float hz = 440.0f) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    Bytes out;
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) append(out, page);
    int done = 0;
    bool eos = false;
    while (!eos) {
        const int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer[c][i] = 0.5f * std::sin(6.2831853f * hz * float(c + 1) * float(done + i) / float(rate));
            done += n;
        }
        vorbis_analysis_wrote(&vd, n > 0 ? n : 0);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    append(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// What libvorbisfile decodes from the bytes through its own file path (ov_fopen), as 16-bit
// signed little-endian PCM.
inline Bytes decodeByFile(const Bytes& ogg, int* rate = nullptr, int* channels = nullptr) {
    char path[] = "/tmp/oggkitXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    FILE* f = fdopen(fd, "wb");
    std::fwrite(ogg.data(), 1, ogg.size(), f);
    std::fclose(f);
    OggVorbis_File vf;
    Bytes pcm;
    if (ov_fopen(path, &vf) == 0) {
        if (rate) *rate = int(ov_info(&vf, -1)->rate);
        if (channels) *channels = ov_info(&vf, -1)->channels;
        char buffer[4096];
        int bitstream = 0;
        for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0;)
            pcm.insert(pcm.end(), buffer, buffer + got);
        ov_clear(&vf);
    }
    std::remove(path);
    return pcm;
}

}  // namespace oggkit
