// Power definitions: 20,000 powers (a dozen fields and one modifier each) read from their
// ".powers" text and from their bin through the parser, as the power load reads that file kind,
// beside Protocol Buffers parsing the same records from its text format and its binary form
// (both read from their files too). Each load starts from an empty dictionary and frees what it
// loaded. Counters: powers and bytes per second, and the heap the loaded records hold.
#include <benchmark/benchmark.h>

#include <google/protobuf/text_format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include "character/powerdict.h"
#include "core/earray.h"
#include "file/file.h"
#include "powerload.pb.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

constexpr int kPowers = 20000;

// Builds one record from its number by the same formulas as protoPowers; the two must change
// together or the checks fail. Power 8 gets accuracy 1.05, radius 18, recharge time 12 and a last
// boost of 14.
std::string powerText(int i) {
    // snprintf cuts a record at 511 characters, so added fields must still fit.
    char text[512];
    std::snprintf(text, sizeof text,
                  "Power Vora_Blast.Flame.Power%05d\n{\n\tName Power%05d\n\tType kClick\n\tAccuracy "
                  "%.2f\n\tRadius %d\n\tArc 90\n\tTimeToActivate 1.5\n\tRechargeTime %d\n\t"
                  "EnduranceCost 5.2\n\tBoostsAllowed 3 5 %d\n\tAttribMod\n\t{\n\t\tAttrib 80\n\t\t"
                  "Scale 1.5\n\t\tDuration 3\n\t\tMagnitude -1\n\t}\n}\n",
                  i, i, 1.0 + (i % 7) * 0.05, 10 + i % 40, 4 + i % 20, 6 + i % 9);
    return text;
}

// The reference records: they are written to the two protobuf files and later compared with what
// each side loaded.
vtrbench::Powers protoPowers() {
    vtrbench::Powers all;
    for (int i = 0; i < kPowers; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Power%05d", i);
        vtrbench::Power* p = all.add_powers();
        p->set_full_name(std::string("Vora_Blast.Flame.") + name);
        p->set_name(name);
        // The text says kClick here, so the comparison holds only while that name parses to 0.
        p->set_type(0);
        // Accuracy moves in steps of 0.05, which the two decimals in the text show in full. That
        // lets the parsed float be compared for equality.
        p->set_accuracy(float(1.0 + (i % 7) * 0.05));
        p->set_radius(float(10 + i % 40));
        p->set_arc(90);
        p->set_time_to_activate(1.5f);
        p->set_recharge_time(float(4 + i % 20));
        p->set_endurance_cost(5.2f);
        for (int b : {3, 5, 6 + i % 9}) p->add_boosts_allowed(b);
        vtrbench::AttribMod* mod = p->add_mods();
        mod->set_attrib(80);
        mod->set_scale(1.5f);
        mod->set_duration(3);
        mod->set_magnitude(-1);
    }
    return all;
}

// The temporary stream closes at the end of the statement, so the file is complete when this
// returns.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The game folder, made once: the text under "data/defs/powers/", its bin under "data/bin/",
// the protobuf files beside them.
struct Files {
    std::string folder;
    // Each step needs the one before it: the folders, then the change of directory that the
    // relative paths rest on, then the text, and last the bin made from the parsed text. The
    // process id keeps runs at the same time in separate folders.
    Files() {
        folder = (std::filesystem::temp_directory_path() / ("vtr-powerload-" + std::to_string(getpid())))
                     .string();
        std::filesystem::create_directories(folder + "/data/defs/powers");
        std::filesystem::create_directories(folder + "/data/bin");
        std::filesystem::current_path(folder);
        fileDataDirInit();
        std::string text;
        for (int i = 0; i < kPowers; ++i) text += powerText(i);
        writeFile("data/defs/powers/bench.powers", text);
        PowerDictionary dict{};
        ParserLoadFiles("defs/powers/", ".powers", nullptr, 0, ParseBasePowerList, &dict, nullptr,
                        nullptr, nullptr);
        ParserWriteBinaryFile(nullptr, "./data/bin/powers.bin", ParseBasePowerList, &dict, nullptr, 0);
        // Frees the records the text load put into the dictionary, before any heap figure is
        // taken.
        StructClearFields(ParseBasePowerList, &dict);
        vtrbench::Powers proto = protoPowers();
        std::string protoText;
        google::protobuf::TextFormat::PrintToString(proto, &protoText);
        writeFile("powers.pbtxt", protoText);
        writeFile("powers.pb", proto.SerializeAsString());
    }
    // Leaves the folder before removing it. The error_code forms keep a failed removal from
    // throwing out of the destructor.
    ~Files() {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
    }
};

const Files& files() {
    // Made on the first call and destroyed at normal program exit, which removes the folder.
    static Files f;
    return f;
}

// Every power a side loaded against the records the protobuf files were made from (the text
// carries the same values), so that the two sides are known to give the same answer (checked
// once, after the timing).
bool sameAsMade(const BasePower* p, const vtrbench::Power& q) {
    // Null pointers are ruled out before the names are compared, and the list sizes before the
    // loops below index into both lists. Floats are compared exactly, so a parser that rounds
    // differently counts as a difference.
    if (!p || !p->pchFullName || q.full_name() != p->pchFullName || !p->pchName || q.name() != p->pchName ||
        int(p->eType) != q.type() || p->fAccuracy != q.accuracy() || p->fRadius != q.radius() ||
        p->fArc != q.arc() || p->fTimeToActivate != q.time_to_activate() ||
        p->fRechargeTime != q.recharge_time() || p->fEnduranceCost != q.endurance_cost() ||
        eaSize(&p->pBoostsAllowed) != q.boosts_allowed_size() || eaSize(&p->ppTemplates) != q.mods_size())
        return false;
    for (int k = 0; k < q.boosts_allowed_size(); ++k)
        if (p->pBoostsAllowed[k] != q.boosts_allowed(k)) return false;
    for (int k = 0; k < q.mods_size(); ++k) {
        const AttribModTemplate* m = p->ppTemplates[k];
        const vtrbench::AttribMod& n = q.mods(k);
        if (!m || m->offAttrib != n.attrib() || m->fScale != n.scale() || m->fDuration != n.duration() ||
            m->fMagnitude != n.magnitude())
            return false;
    }
    return true;
}
bool sameAsMade(const PowerDictionary& dict) {
    // Built on the first check, which run makes after the timing and after the heap figure is
    // taken, so these records touch neither.
    static const vtrbench::Powers made = protoPowers();
    if (eaSize(&dict.ppPowers) != made.powers_size()) return false;
    for (int i = 0; i < made.powers_size(); ++i)
        if (!sameAsMade(dict.ppPowers[i], made.powers(i))) return false;
    return true;
}
bool sameAsMade(const vtrbench::Powers& all) {
    static const vtrbench::Powers made = protoPowers();
    // Both messages are serialized by the same code in the same process, so equal records give
    // equal bytes and no walk over the fields is needed.
    return all.SerializeAsString() == made.SerializeAsString();
}

size_t heapInUse() {
    // glibc's count of arena bytes in use for the whole process. Only the difference between two
    // calls says something about one load.
    return mallinfo2().uordblks;
}

// Rates come from the iteration count times one load's 20,000 powers and file size; held is the
// figure of a single load.
void report(benchmark::State& state, size_t bytes, size_t held) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kPowers);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["held_MB"] = double(held) / (1024.0 * 1024.0);
}

// load(check) answers the heap the loaded records held; with check set it also compares them
// with the records made.
template <class Load>
void run(benchmark::State& state, const std::string& file, Load load) {
    // Must come first: it makes the files and enters the folder that the relative path in file
    // starts from.
    files();
    size_t held = 0;
    // Each round overwrites held, so the last timed load is the one reported.
    for (auto _ : state) held = load(false);
    // A further load outside the timing, whose heap answer is dropped; it is there for the
    // comparison.
    load(true);
    report(state, size_t(std::filesystem::file_size(file)), held);
}

void BM_PowersText(benchmark::State& state) {
    run(state, "data/defs/powers/bench.powers", [&](bool check) {
        PowerDictionary dict{};
        const size_t before = heapInUse();
        ParserLoadFiles("defs/powers/", ".powers", nullptr, 0, ParseBasePowerList, &dict, nullptr,
                        nullptr, nullptr);
        // Taken before the comparison and the clearing, either of which would change the heap.
        const size_t held = heapInUse() - before;
        if (eaSize(&dict.ppPowers) != kPowers) state.SkipWithError("text load failed");
        if (check && !sameAsMade(dict)) state.SkipWithError("the text load differs from the records made");
        // Part of the timed load. Without it each round would leave 20,000 powers behind.
        StructClearFields(ParseBasePowerList, &dict);
        return held;
    });
}

void BM_PowersBin(benchmark::State& state) {
    run(state, "data/bin/powers.bin", [&](bool check) {
        PowerDictionary dict{};
        const size_t before = heapInUse();
        // No folder or extension is given here, only the name of the bin that Files wrote from the
        // parsed text.
        ParserLoadFiles(nullptr, nullptr, "powers.bin", 0, ParseBasePowerList, &dict, nullptr, nullptr,
                        nullptr);
        const size_t held = heapInUse() - before;
        if (eaSize(&dict.ppPowers) != kPowers) state.SkipWithError("bin load failed");
        if (check && !sameAsMade(dict)) state.SkipWithError("the bin load differs from the records made");
        StructClearFields(ParseBasePowerList, &dict);
        return held;
    });
}

// Like the parser's side, each round reads the file anew and starts from an empty message. The
// message frees its records when the lambda returns, so that cost is timed too.
void BM_ProtobufText(benchmark::State& state) {
    run(state, "powers.pbtxt", [&](bool check) {
        vtrbench::Powers all;
        const size_t before = heapInUse();
        // The string with the file's text is a temporary that is gone after this statement, so
        // held counts the parsed records and not the text.
        const bool ok = google::protobuf::TextFormat::ParseFromString(readWhole("powers.pbtxt"), &all);
        const size_t held = heapInUse() - before;
        if (!ok || all.powers_size() != kPowers) state.SkipWithError("text parse failed");
        if (check && !sameAsMade(all)) state.SkipWithError("the text parse differs from the records made");
        return held;
    });
}

void BM_ProtobufBinary(benchmark::State& state) {
    run(state, "powers.pb", [&](bool check) {
        vtrbench::Powers all;
        const size_t before = heapInUse();
        // The bytes read are released here as well, before held is measured.
        const bool ok = all.ParseFromString(readWhole("powers.pb"));
        const size_t held = heapInUse() - before;
        if (!ok || all.powers_size() != kPowers) state.SkipWithError("binary parse failed");
        // Reached with check set only after the timing, so serializing both sides for the
        // comparison costs the figures nothing.
        if (check && !sameAsMade(all)) state.SkipWithError("the binary parse differs from the records made");
        return held;
    });
}

BENCHMARK(BM_PowersText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowersBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufBinary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
