// Fuzzes the register-combiner reader: any text, bounded by two or eight general stages; a
// program that reads is emitted through a counting GL table.
#include "fuzzutil.h"
#include "platform/media/nvparse.h"
#include "support/glrecord/glrecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int maxStages = size % 2 ? 2 : kNvRcMaxStages;
    NvRcProgram program;
    std::string error;
    if (!nvparseParse(text.c_str(), &program, &error, maxStages)) {
        fuzz::check(error.rfind("line ", 0) == 0);
        return 0;
    }
    fuzz::check(int(program.stages.size()) <= maxStages);
    static PlatGlRecorder recorder;
    recorder.keepCalls = false;
    recorder.clear();
    platGlRecordStart(&recorder);
    nvparseEmit(program);
    platGlRecordStop();
    fuzz::check(recorder.count(kPlatGl_FinalCombinerInputNV) == 7);
    return 0;
}
