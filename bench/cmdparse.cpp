// The command parser against a plain std::unordered_map dispatcher: one "name value" line parsed
// per iteration over 1,000 distinct command names, typed in mixed case and underscores.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "textparser/cmdoldparse.h"

namespace {

constexpr int kNames = 1000;

// Names shaped like the game's: a few words joined by underscores.
std::string commandName(int i) {
    static const char* const first[] = {"camera", "chat", "tray", "power", "team", "window", "sound", "map"};
    static const char* const second[] = {"zoom", "mode", "slot", "level", "size", "fade", "scale", "mark"};
    return std::string(first[i % 8]) + "_" + second[i / 8 % 8] + "_" + std::to_string(i);
}

// How a player types it: other letter case, one underscore left out.
std::string typedName(const std::string& name, int i) {
    std::string t = name;
    if (i % 2) t.erase(t.find('_'), 1);
    for (size_t k = 0; k < t.size(); k += 3) t[k] = char(std::toupper(static_cast<unsigned char>(t[k])));
    return t;
}

struct Fixture {
    std::vector<std::string> names;
    std::vector<std::string> lines;  // shuffled
    std::vector<int> values = std::vector<int>(kNames);
    std::vector<Cmd> table;
    CmdList list{};

    Fixture() {
        for (int i = 0; i < kNames; ++i) names.push_back(commandName(i));
        for (int i = 0; i < kNames; ++i) {
            Cmd row;
            row.name = names[size_t(i)].c_str();
            row.id = i + 1;
            row.params[0] = CmdParam{CMDTYPE_INT, &values[size_t(i)], 0};
            row.help = "benchmark row";
            table.push_back(row);
        }
        table.push_back(Cmd{});
        cmdOldInitTable(table.data());
        list.entries[0].table = table.data();
        for (int i = 0; i < kNames; ++i) lines.push_back(typedName(names[size_t(i)], i) + " " + std::to_string(i * 7));
        std::shuffle(lines.begin(), lines.end(), std::mt19937(20240521));
        CmdContext c{};
        cmdOldExecute(&c, &list, lines[0].c_str());  // builds the name index
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Parse_CmdOldExecute(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        CmdContext c{};  // zeroed for every line, as the game does
        Cmd* row = cmdOldExecute(&c, &f.list, f.lines[i].c_str());
        benchmark::DoNotOptimize(row);
        if (++i == f.lines.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same job by hand: name folded to lower case without underscores, looked up, value stored.
struct Entry {
    int id;
    int* variable;
};

std::string foldName(const char* begin, const char* end) {
    std::string key;
    key.reserve(size_t(end - begin));
    for (const char* p = begin; p < end; ++p)
        if (*p != '_') key += char(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

void Parse_UnorderedMapFolded(benchmark::State& state) {
    Fixture& f = fixture();
    std::unordered_map<std::string, Entry> map;
    for (int k = 0; k < kNames; ++k) {
        const std::string& n = f.names[size_t(k)];
        map.emplace(foldName(n.data(), n.data() + n.size()), Entry{k + 1, &f.values[size_t(k)]});
    }
    size_t i = 0;
    for (auto _ : state) {
        const char* line = f.lines[i].c_str();
        const char* space = std::strchr(line, ' ');
        auto it = map.find(foldName(line, space ? space : line + std::strlen(line)));
        if (it != map.end() && space) *it->second.variable = std::atoi(space + 1);
        benchmark::DoNotOptimize(it);
        if (++i == f.lines.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The lower bound: names typed exactly as stored, no folding at all.
void Parse_UnorderedMapExact(benchmark::State& state) {
    Fixture& f = fixture();
    std::unordered_map<std::string, Entry> map;
    std::vector<std::string> exact;
    for (int k = 0; k < kNames; ++k) {
        map.emplace(f.names[size_t(k)], Entry{k + 1, &f.values[size_t(k)]});
        exact.push_back(f.names[size_t(k)] + " " + std::to_string(k));
    }
    std::shuffle(exact.begin(), exact.end(), std::mt19937(20240521));
    size_t i = 0;
    for (auto _ : state) {
        const char* line = exact[i].c_str();
        const char* space = std::strchr(line, ' ');
        auto it = map.find(std::string(line, space));
        if (it != map.end()) *it->second.variable = std::atoi(space + 1);
        benchmark::DoNotOptimize(it);
        if (++i == exact.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

BENCHMARK(Parse_CmdOldExecute);
BENCHMARK(Parse_UnorderedMapFolded);
BENCHMARK(Parse_UnorderedMapExact);
BENCHMARK_MAIN();
