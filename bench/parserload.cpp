// Data sets: 10,000 and 100,000 nested records loaded through ParserLoadFiles from their text
// file and from their bin file, beside Protocol Buffers parsing the same records from its text
// format and from its binary form (both read from their files too). Each load starts from an
// empty set and frees what it loaded. Counters: records and bytes per second, and the peak of
// heap bytes in use during one load.
#include <benchmark/benchmark.h>

#include <google/protobuf/text_format.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include "core/earray.h"
#include "file/file.h"
#include "parserload.pb.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Four benchmarks share one shape: a load lambda runs in the timed loop, once more with its
// records checked, and once more with the heap counted. The records come from a pure function of
// their index, so the file makers and the checks rebuild them instead of storing them. The files
// are made on first use by a static that also moves the process into its temporary folder, on
// which the relative paths of the loads depend. The allocator replacements at the end add to a
// shared total while the counting flag is set, and the peak is read from there.
struct Inner {
    float x, y, z;
    int32_t kind;
};
struct Item {
    char* name;
    int32_t id;
    float weight;
    // Both lists are earrays: a bare element pointer whose length eaSize reads when given the
    // address of the field, as the checks below do.
    int32_t* ints;
    char** tags;
    Inner inner;
};
struct Root {
    Item** items;
};

// Each value row ties a word in the file to a member by its offset, so type and offset must follow
// any change to the struct. The brace rows hold no data. Tables are passed as bare pointers with
// no length, hence the empty row at the end.
const ParseTableRow kInner[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"X", TOK_F32, offsetof(Inner, x), 0, nullptr, 0},
    {"Y", TOK_F32, offsetof(Inner, y), 0, nullptr, 0},
    {"Z", TOK_F32, offsetof(Inner, z), 0, nullptr, 0},
    {"Kind", TOK_INT, offsetof(Inner, kind), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
// The row names must match the words ourText prints. INDIRECT marks members that are pointers and
// EARRAY marks lists; Inner has neither, because it lies inside the Item itself, and so its row
// gives the size and table of the nested struct.
const ParseTableRow kItem[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Item, name), 0, nullptr, 0},
    {"Id", TOK_INT, offsetof(Item, id), 0, nullptr, 0},
    {"Weight", TOK_F32, offsetof(Item, weight), 0, nullptr, 0},
    {"Ints", TOK_INT | EARRAY, offsetof(Item, ints), 0, nullptr, 0},
    {"Tags", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Item, tags), 0, nullptr, 0},
    {"Inner", TOK_EMBEDDEDSTRUCT, offsetof(Item, inner), sizeof(Inner), kInner, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
// There are no brace rows here: the file is a plain run of Item blocks. Since items holds
// pointers, the row carries sizeof(Item) for the records they point to.
const ParseTableRow kRoot[] = {
    {"Item", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Root, items), sizeof(Item), kItem, 0},
    {},
};

// A record uses the first tagCount entries, so tagCount must not exceed the three listed here.
const char* const kTags[] = {"alpha", "beta", "gamma"};

// The same records on both sides.
struct Values {
    // "Item%06d" takes 10 characters and a terminator for the indexes used here, up to 99,999.
    char name[16];
    int id;
    float weight;
    int ints[3];
    int tagCount;
    float x, y, z;
    int kind;
};
// Depends on nothing but i, so any caller can rebuild record i at any time. For i = 12345: name
// Item012345, weight 345 * 0.25 = 86.25, ints 12345, 24690 and 4, one tag, x 22.5, y -45, kind 0.
Values valuesOf(int i) {
    Values v{};
    std::snprintf(v.name, sizeof v.name, "Item%06d", i);
    v.id = i;
    // Quarters, and the halves used for x, are exact in a float, and the largest weight, 249.75,
    // fits the six digits of %g. The value therefore survives the trip through text and can be
    // checked with == afterwards.
    v.weight = float(i % 1000) * 0.25f;
    v.ints[0] = i;
    v.ints[1] = i * 2;
    v.ints[2] = i % 7;
    v.tagCount = 1 + i % 3;
    v.x = float(i % 100) * 0.5f;
    // When i is a multiple of 50 this is negative zero, which %g prints as -0; the checks still
    // pass because == treats both zeros as equal.
    v.y = -float(i % 50);
    v.z = 1.5f;
    v.kind = i % 5;
    return v;
}

std::string ourText(int count) {
    std::string t;
    // Holds one piece of a record at a time. The longest piece, at i = 99,999, is under 90
    // characters; snprintf would cut off anything beyond the buffer, so widen this along with the
    // formats.
    char line[128];
    for (int i = 0; i < count; ++i) {
        Values v = valuesOf(i);
        std::snprintf(line, sizeof line,
                      "Item\r\n{\r\n\tName %s\r\n\tId %d\r\n\tWeight %g\r\n\tInts %d, %d, %d\r\n\tTags",
                      v.name, v.id, double(v.weight), v.ints[0], v.ints[1], v.ints[2]);
        t += line;
        // The first tag follows a space and later ones a comma, so three tags give "Tags alpha,
        // beta, gamma".
        for (int k = 0; k < v.tagCount; ++k)
            t += std::string(k ? ", " : " ") + kTags[k];
        std::snprintf(line, sizeof line,
                      "\r\n\tInner\r\n\t{\r\n\t\tX %g\r\n\t\tY %g\r\n\t\tZ %g\r\n\t\tKind %d\r\n\t}\r\n}"
                      "\r\n\r\n",
                      double(v.x), double(v.y), double(v.z), v.kind);
        t += line;
    }
    return t;
}

// Must set the same fields from the same Values as ourText, or the two sides would be parsing
// different records.
vtrbench::Root protoRoot(int count) {
    vtrbench::Root root;
    for (int i = 0; i < count; ++i) {
        Values v = valuesOf(i);
        vtrbench::Item* item = root.add_items();
        item->set_name(v.name);
        item->set_id(v.id);
        item->set_weight(v.weight);
        for (int n : v.ints)
            item->add_ints(n);
        for (int k = 0; k < v.tagCount; ++k)
            item->add_tags(kTags[k]);
        vtrbench::Inner* inner = item->mutable_inner();
        inner->set_x(v.x);
        inner->set_y(v.y);
        inner->set_z(v.z);
        inner->set_kind(v.kind);
    }
    return root;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next step reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Called inside the protobuf loads, so that reading the file is part of their time and of their
// heap peak. A file that can't be opened gives an empty string, which the record count check in
// the load then reports.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The benchmark's game folder, made once: "data/defs/N.def" and "data/bin/N.bin" for each
// count, and the protobuf files beside them.
struct Files {
    std::string folder;
    Files() {
        // The process id keeps the folders of runs going on at the same time apart.
        folder = (std::filesystem::temp_directory_path() / ("vtr-parserload-" + std::to_string(getpid())))
                     .string();
        // Both folders must exist before the first write, since an ofstream doesn't create
        // directories.
        std::filesystem::create_directories(folder + "/data/defs");
        std::filesystem::create_directories(folder + "/data/bin");
        // The paths from here on are relative to this folder, so the move comes before the file
        // layer is set up and before anything is written.
        std::filesystem::current_path(folder);
        fileDataDirInit();
        // File names are built from these counts, so they must cover each Arg given to the
        // benchmarks below.
        for (int count : {10000, 100000}) {
            std::string n = std::to_string(count);
            writeFile("data/defs/" + n + ".def", ourText(count));
            Root root;
            StructInitFields(sizeof root, &root, kRoot);
            // The bin file is written from the records just read out of the text file, which
            // therefore has to be on disk first.
            ParserLoadFiles(nullptr, ("defs/" + n + ".def").c_str(), nullptr, PARSER_NOVARIANTS,
                            kRoot, &root, nullptr, nullptr, nullptr);
            ParserWriteBinaryFile(nullptr, ("./data/bin/" + n + ".bin").c_str(), kRoot, &root,
                                  nullptr, 0);
            StructClearFields(kRoot, &root);
            vtrbench::Root proto = protoRoot(count);
            std::string text;
            google::protobuf::TextFormat::PrintToString(proto, &text);
            writeFile(n + ".pbtxt", text);
            writeFile(n + ".pb", proto.SerializeAsString());
        }
    }
    ~Files() {
        // The error_code forms don't throw, which matters in a destructor. The process leaves the
        // folder before it is removed.
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
    }
};

// The first call builds the folder and its files; the static's destructor removes them when the
// program exits normally.
const Files& files() {
    static Files f;
    return f;
}

// Peak heap: one more load after the timed ones with every allocation and free counted, the
// highest count of bytes in use (from the start of that load) reported. Counting is off during
// the timed loads.
std::atomic<bool> g_counting{false};
// Signed, because a load may free blocks taken before counting began, which pulls the total below
// zero.
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

// Runs inside malloc and free, so it must not allocate. With 100 bytes in use and a peak of 120, a
// delta of 50 makes 150 the new peak; a following -30 leaves it there.
void noteHeap(long long delta) {
    long long now = g_inUse.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends as soon as another thread has stored a
    // value at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Runs the load once. Both totals are zeroed before counting is switched on, so nothing from
// earlier loads enters; the result is in units of 1,048,576 bytes.
template <class Load>
double peakMb(Load&& load) {
    g_inUse.store(0);
    g_peak.store(0);
    g_counting.store(true);
    load();
    g_counting.store(false);
    return double(g_peak.load()) / (1024.0 * 1024.0);
}

// Every record a side loaded against the values both files were made from, so that the two
// sides are known to give the same answer (checked once, after the timing).
bool sameAsMade(const Root& root, int count) {
    // Checked first, so that the loop can index items up to count.
    if (eaSize(&root.items) != count) return false;
    for (int i = 0; i < count; ++i) {
        const Values v = valuesOf(i);
        const Item* item = root.items[i];
        // The order matters: the pointers are tested before strcmp, and the list lengths before
        // the two loops below, which run only while ok holds and so stay within the lists.
        bool ok = item && item->name && std::strcmp(item->name, v.name) == 0 && item->id == v.id &&
                  item->weight == v.weight && eaSize(&item->ints) == 3 && eaSize(&item->tags) == v.tagCount &&
                  item->inner.x == v.x && item->inner.y == v.y && item->inner.z == v.z &&
                  item->inner.kind == v.kind;
        for (int k = 0; ok && k < 3; ++k) ok = item->ints[k] == v.ints[k];
        for (int k = 0; ok && k < v.tagCount; ++k) ok = std::strcmp(item->tags[k], kTags[k]) == 0;
        if (!ok) return false;
    }
    return true;
}
bool sameAsMade(const vtrbench::Root& root, int count) {
    if (root.items_size() != count) return false;
    for (int i = 0; i < count; ++i) {
        const Values v = valuesOf(i);
        const vtrbench::Item& item = root.items(i);
        bool ok = item.name() == v.name && item.id() == v.id && item.weight() == v.weight &&
                  item.ints_size() == 3 && item.tags_size() == v.tagCount && item.inner().x() == v.x &&
                  item.inner().y() == v.y && item.inner().z() == v.z && item.inner().kind() == v.kind;
        for (int k = 0; ok && k < 3; ++k) ok = item.ints(k) == v.ints[k];
        for (int k = 0; ok && k < v.tagCount; ++k) ok = item.tags(k) == kTags[k];
        if (!ok) return false;
    }
    return true;
}

// The totals cover the timed iterations only; the library turns them into rates. 20 iterations of
// 10,000 records count as 200,000 items.
void report(benchmark::State& state, int count, size_t bytes, double peak) {
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["peak_MB"] = peak;
}

size_t sizeOf(const std::string& path) {
    return size_t(std::filesystem::file_size(path));
}

void BM_OursText(benchmark::State& state) {
    int count = int(state.range(0));
    std::string name = "defs/" + std::to_string(count) + ".def";
    bool checking = false;
    // Clearing the records is part of the load, and so of its time, just as the protobuf loads
    // destroy their message before returning.
    auto load = [&] {
        Root root;
        StructInitFields(sizeof root, &root, kRoot);
        // A text name with a null bin name makes this the text load; BM_OursBin passes them the
        // other way round.
        bool ok = ParserLoadFiles(nullptr, name.c_str(), nullptr, PARSER_NOVARIANTS, kRoot, &root,
                                  nullptr, nullptr, nullptr);
        if (!ok || eaSize(&root.items) != count) state.SkipWithError("text load failed");
        if (checking && !sameAsMade(root, count)) state.SkipWithError("the text load differs from the records made");
        StructClearFields(kRoot, &root);
    };
    for (auto _ : state)
        load();
    // Set only after the timed loop, so the comparison adds nothing to the measured time. It stays
    // set for the counted load in the report call as well.
    checking = true;
    load();
    report(state, count, sizeOf("data/" + name), peakMb(load));
}

void BM_OursBin(benchmark::State& state) {
    int count = int(state.range(0));
    std::string name = std::to_string(count) + ".bin";
    bool checking = false;
    auto load = [&] {
        Root root;
        StructInitFields(sizeof root, &root, kRoot);
        bool ok =
            ParserLoadFiles(nullptr, nullptr, name.c_str(), 0, kRoot, &root, nullptr, nullptr, nullptr);
        if (!ok || eaSize(&root.items) != count) state.SkipWithError("bin load failed");
        if (checking && !sameAsMade(root, count)) state.SkipWithError("the bin load differs from the records made");
        StructClearFields(kRoot, &root);
    };
    for (auto _ : state)
        load();
    checking = true;
    load();
    report(state, count, sizeOf("data/bin/" + name), peakMb(load));
}

void BM_ProtobufText(benchmark::State& state) {
    int count = int(state.range(0));
    std::string path = std::to_string(count) + ".pbtxt";
    bool checking = false;
    // The message is local to the lambda, so building and destroying it both fall within each
    // load.
    auto load = [&] {
        vtrbench::Root root;
        bool ok = google::protobuf::TextFormat::ParseFromString(readWhole(path), &root);
        if (!ok || root.items_size() != count) state.SkipWithError("text parse failed");
        if (checking && !sameAsMade(root, count)) state.SkipWithError("the text parse differs from the records made");
    };
    for (auto _ : state)
        load();
    checking = true;
    load();
    report(state, count, sizeOf(path), peakMb(load));
}

void BM_ProtobufBinary(benchmark::State& state) {
    int count = int(state.range(0));
    std::string path = std::to_string(count) + ".pb";
    bool checking = false;
    auto load = [&] {
        vtrbench::Root root;
        // The string with the file's bytes is a temporary that lives until the parse returns, so
        // it counts towards the peak together with the growing message.
        bool ok = root.ParseFromString(readWhole(path));
        if (!ok || root.items_size() != count) state.SkipWithError("binary parse failed");
        if (checking && !sameAsMade(root, count)) state.SkipWithError("the binary parse differs from the records made");
    };
    for (auto _ : state)
        load();
    checking = true;
    load();
    report(state, count, sizeOf(path), peakMb(load));
}

BENCHMARK(BM_OursText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursBin)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufBinary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Every allocation of the program goes through these while the peak is measured.
extern "C" {
// glibc's own entry points. The replacements below forward to these, because calling malloc from
// within malloc would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

// Counts the usable size, not the requested one, because free gets only a pointer and must
// subtract the same figure that was added here.
void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (p && g_counting.load(std::memory_order_relaxed)) noteHeap((long long)malloc_usable_size(p));
    return p;
}
void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    if (p && g_counting.load(std::memory_order_relaxed)) noteHeap((long long)malloc_usable_size(p));
    return p;
}
void* realloc(void* old, size_t size) {
    bool counting = g_counting.load(std::memory_order_relaxed);
    // Read before the call, since the old block may no longer exist after it.
    long long before = counting && old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    // Growing a block from 100 to 300 usable bytes adds 200. If the call fails for a nonzero size,
    // the old block is still there and nothing changes; a null result for size 0 means the block
    // was freed, so its size is taken off.
    if (counting) noteHeap((p ? (long long)malloc_usable_size(p) : 0) - (p || !size ? before : 0));
    return p;
}
void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (p && g_counting.load(std::memory_order_relaxed)) noteHeap((long long)malloc_usable_size(p));
    return p;
}
// Goes through memalign above, which does the counting, so the block is counted once.
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    // This function reports failure by its return value and leaves *out untouched.
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) {
    // The size has to be read while the block is still allocated.
    if (p && g_counting.load(std::memory_order_relaxed)) noteHeap(-(long long)malloc_usable_size(p));
    __libc_free(p);
}
}

// The files are made before any benchmark runs, so that no measurement includes them.
int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so whatever remains is unrecognized and ends the
    // program before any file is made.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
