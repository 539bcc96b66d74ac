// Soaks hog archive changes: the input chooses a run of adds, updates, replacements, deletes,
// moves and writer reopenings on a new archive, and after every change the archive opened
// afresh must hold exactly the files written, none sharing a byte with another. The test suite
// replays the seeds; `scripts/fuzz.sh hog_changes SECONDS` runs it as long as wanted.
#include "file/hogchanges.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kSteps = 120;
constexpr size_t kMaxFiles = 80;

// Numbers from the input (one byte for a small range, more for a larger one), then, once it is
// used up, from a generator seeded by it: the fuzzer steers how a run starts, and every run is
// long enough to grow the lists and rewrite the name list several times.
class InputDraw : public vtrtest::HogDraw {
public:
    InputDraw(const uint8_t* data, size_t size) : data_(data), size_(size) {
        for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 1099511628211ull;
    }
    uint32_t below(uint32_t n) override {
        if (at_ >= size_) {
            state_ ^= state_ << 13, state_ ^= state_ >> 7, state_ ^= state_ << 17;
            return static_cast<uint32_t>(state_ >> 32) % n;
        }
        uint32_t value = 0;
        for (uint32_t range = n - 1; range; range >>= 8) value = value << 8 | (at_ < size_ ? data_[at_++] : 0);
        return value % n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    uint64_t state_ = 14695981039346656037ull;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file =
        (fuzz::tempPath("vtr_fuzz_hog_changes.hogg")).string();
    static const bool quiet = (errorSetCallback(fuzz::quiet), true);
    (void)quiet;
    InputDraw draw(data, size);
    vtrtest::HogChangeRun run("/" + file, kMaxFiles);   // the file layer's form of a disk path
    for (int i = 0; i < kSteps; ++i) {
        std::string wrong = run.step(draw);
        if (!wrong.empty()) {
            std::fprintf(stderr, "%s\n", wrong.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
