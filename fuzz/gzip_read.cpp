// Fuzzes the file layer's gzip files (opened with "z" in the mode): a file of any bytes reads as
// far as it inflates, by blocks, characters or lines, seeks within it and reports its size, and
// no read hands out more than was asked for.
#include "datasetfuzz.h"
#include "file/file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Input: a flag byte (bits 0-1 how to read: blocks, characters, lines or a seek first), then
// the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 65536) return 0;
    static const fuzz::ScratchGame game("gzip");
    game.put("logs/fuzz.log.gz", in + 1, size - 1);
    fuzz::ScratchGame::Visit read(game);
    FileWrapper* f = x_fopen(game.diskPath("logs/fuzz.log.gz").c_str(), "rbz");
    if (!f) return 0;
    char buffer[512];
    size_t total = 0;
    const int how = in[0] & 3;
    if (how == 3) x_fseek(f, int64_t(in[0] >> 2) * 37, SEEK_SET);
    // Inflating grows the data a thousand times at most: the reads stop well before that.
    for (int step = 0; step < 4096 && total < (size_t(1) << 24); ++step) {
        if (how == 1) {
            const int c = x_fgetc(f);
            if (c == EOF) break;
            fuzz::check(c >= 0 && c <= 255);
            ++total;
        } else if (how == 2) {
            if (!x_fgets(buffer, sizeof buffer, f)) break;
            fuzz::check(std::strlen(buffer) < sizeof buffer);
            total += std::strlen(buffer) + 1;
        } else {
            const size_t got = x_fread(buffer, 1, sizeof buffer, f);
            fuzz::check(got <= sizeof buffer);
            if (got == 0) break;
            total += got;
        }
    }
    x_ftell(f);
    x_fsize(f);
    x_fclose(f);
    return 0;
}
