// The text tokenizer over a large definition file, beside std::getline reading the same bytes
// from the same disk file: the line splitter is the limit, since it only finds line feeds while
// the tokenizer also cuts words, strings and comments.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "file/file.h"
#include "system/error.h"
#include "textparser/tokenizer.h"

namespace {

// A definition file of about 8 MB: records of keywords, numbers, names, quoted texts, comments
// and now and then a multi-line string, as the data folders hold them.
std::string definitionText() {
    std::mt19937 rng(11);
    std::string out;
    int n = 0;
    while (out.size() < (8u << 20)) {
        ++n;
        out += "Power Veraviri_" + std::to_string(n) + "\n{\n";
        out += "\tDisplayName \"Roreduzaro strike " + std::to_string(rng() % 1000) + "\"\n";
        out += "\t# accuracy and range come from the set\n";
        out += "\tAccuracy " + std::to_string(rng() % 100) + "." + std::to_string(rng() % 100) + "\n";
        out += "\tRange " + std::to_string(rng() % 80) + ", Radius " + std::to_string(rng() % 20) + "\n";
        out += "\tTargetType kEnemy kFoe kVillain // who it hits\n";
        out += "\tAttribMod\n\t{\n\t\tAttrib Damage_Smashing\n\t\tScale 1.5\n\t\tTable Melee_Damage\n\t}\n";
        if (n % 7 == 0) out += "\tHelp <<\nA longer text\nover several lines.\n>>\n";
        out += "}\n\n";
    }
    return out;
}

struct DefinitionFile {
    std::filesystem::path folder;
    std::string path;   // as the file layer opens it
    std::string bytes;

    DefinitionFile() {
        folder = std::filesystem::temp_directory_path() / ("vtr-bench-tokenizer-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        bytes = definitionText();
        std::ofstream(folder / "powers.def", std::ios::binary) << bytes;
        path = "/" + (folder / "powers.def").string();   // "//tmp/...": a disk path
    }
    ~DefinitionFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

DefinitionFile& definitionFile() {
    static DefinitionFile f;
    return f;
}

void BM_Tokenizer(benchmark::State& state) {
    DefinitionFile& f = definitionFile();
    errorSetCallback([](const char*) {});
    int64_t tokens = 0;
    for (auto _ : state) {
        Tokenizer* t = tokenizerCreateFile(f.path.c_str(), false);
        if (!t) {
            state.SkipWithError("tokenizer could not open the file");
            return;
        }
        while (const char* token = tokenizerGet(t, false)) {
            benchmark::DoNotOptimize(token);
            ++tokens;
        }
        tokenizerDestroy(t);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
    state.counters["tokens"] = benchmark::Counter(double(tokens) / double(state.iterations()));
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

void BM_GetlineSplitter(benchmark::State& state) {
    DefinitionFile& f = definitionFile();
    const std::string disk = (f.folder / "powers.def").string();
    int64_t lines = 0;
    for (auto _ : state) {
        std::ifstream in(disk, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
    state.counters["lines"] = benchmark::Counter(double(lines) / double(state.iterations()));
}
BENCHMARK(BM_GetlineSplitter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
