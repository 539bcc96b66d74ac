// Map files: one invented city map read from its text (the tokenizer and the parse table, as the
// loader reads a map without a cache) and from its "geobin" cache (the bin file of the same
// records), beside cereal's binary archive reading the same records into plain C++ structs.
// Each read starts from the file on disk; what it read is freed inside the timing or outside it.
// The map is built with the world test kit (blocks of boxes with lights, sounds, tints and
// properties, placed and rotated under root references) and written by the map writer.
// Counters: defs per second, file bytes per second.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/earray.h"
#include "core/estring.h"
#include "core/simplebuf.h"
#include "file/file.h"
#include "support/world/worldkit.h"
#include "system/mathutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/mapformat.h"
#include "world/mapwriter.h"

namespace {

// Reads one city from three files and times each read. Files sets this up: it makes a temporary
// folder the current one, writes the text from cityText, parses it back, and makes the cache and
// cereal's file from the parsed records, so all three hold the same data. The benchmarks then read
// through the relative paths below, which resolve while that folder is current. The def count from
// the first parse is the measure that later reads are checked against.
constexpr char kMapPath[] = "maps/Roreduzaro/Roreduzaro.txt";
constexpr char kCachePath[] = "geobin/maps/Roreduzaro/Roreduzaro.bin";
constexpr char kCerealPath[] = "Roreduzaro.cereal";

// ---- The same records for cereal: every field of the parse table's records ----

struct CPlace {
    std::string name;
    std::array<float, 3> pos, pyr, rot;
    int32_t flags;
    template <class A>
    void serialize(A& a) { a(name, pos, pyr, rot, flags); }
};
struct CProperty {
    std::string name, value;
    int32_t type;
    template <class A>
    void serialize(A& a) { a(name, value, type); }
};
// Serves tints with six ints and ambients with three; the vector stores its own length, so one
// struct fits both.
struct CInts {
    std::vector<int32_t> rgb;
    template <class A>
    void serialize(A& a) { a(rgb); }
};
struct COmni {
    std::array<int32_t, 3> rgb;
    float radius;
    std::string word;
    template <class A>
    void serialize(A& a) { a(rgb, radius, word); }
};
struct CCubemap {
    int32_t size, captureSize;
    float blur, time;
    template <class A>
    void serialize(A& a) { a(size, captureSize, blur, time); }
};
struct CVolume {
    std::array<float, 3> size;
    template <class A>
    void serialize(A& a) { a(size); }
};
struct CSound {
    std::string name;
    float volume, radius, ramp;
    std::string word;
    template <class A>
    void serialize(A& a) { a(name, volume, radius, ramp, word); }
};
struct CReplaceTex {
    int32_t slot;
    std::string name;
    template <class A>
    void serialize(A& a) { a(slot, name); }
};
struct CTexSwap {
    std::string source, dest;
    int32_t composite;
    template <class A>
    void serialize(A& a) { a(source, dest, composite); }
};
struct CBeacon {
    std::string name;
    float radius;
    template <class A>
    void serialize(A& a) { a(name, radius); }
};
struct CFog {
    float radius, nearDist, farDist;
    std::array<int32_t, 3> rgb1, rgb2;
    float speed;
    template <class A>
    void serialize(A& a) { a(radius, nearDist, farDist, rgb1, rgb2, speed); }
};
struct CLod {
    float farDist, farFade, scale, nearDist;
    template <class A>
    void serialize(A& a) { a(farDist, farFade, scale, nearDist); }
};
struct CDef {
    std::string name, obj;
    std::vector<CPlace> groups;
    std::vector<CProperty> properties;
    std::vector<CInts> tints, ambients;
    std::vector<COmni> omnis;
    std::vector<CCubemap> cubemaps;
    std::vector<CVolume> volumes;
    std::vector<CSound> sounds;
    std::vector<CReplaceTex> replaceTexes;
    std::vector<CTexSwap> texSwaps;
    std::vector<CBeacon> beacons;
    std::vector<CFog> fogs;
    std::vector<CLod> lods;
    std::string type;
    int32_t flags;
    float alpha;
    std::string soundScript;
    template <class A>
    void serialize(A& a) {
        // A binary archive stores no field names, so this order is the file's layout. The same
        // function saves and loads, which keeps both directions in step; a field added to the
        // struct but not here would come back unset.
        a(name, obj, groups, properties, tints, ambients, omnis, cubemaps, volumes, sounds,
          replaceTexes, texSwaps, beacons, fogs, lods, type, flags, alpha, soundScript);
    }
};
struct CFile {
    int32_t version;
    std::string sceneFile, loadScreen;
    std::vector<CDef> defs;
    std::vector<std::string> imports;
    std::vector<CPlace> refs;
    template <class A>
    void serialize(A& a) { a(version, sceneFile, loadScreen, defs, imports, refs); }
};

// Building a std::string from a null pointer is undefined, so an unset string becomes an empty
// one. Null and empty are therefore the same in cereal's file.
std::string str(const char* s) {
    return s ? s : "";
}
// T and N are named by the caller and S is deduced from the pointer. Nothing checks the length: s
// must point to at least N values.
template <class T, size_t N, class S>
std::array<T, N> arr(const S* s) {
    std::array<T, N> a{};
    for (size_t i = 0; i < N; ++i)
        a[i] = s[i];
    return a;
}
// Turns an earray of record pointers into a vector of values, in the same order. Entries are
// dereferenced unchecked, so none may be null; an array of size 0 gives an empty vector.
template <class Out, class In, class F>
std::vector<Out> list(In** items, F&& convert) {
    std::vector<Out> out;
    for (int i = 0; i < eaSize(&items); ++i)
        out.push_back(convert(*items[i]));
    return out;
}

CPlace placeOf(const MapPlaceText& p) {
    return {str(p.name), arr<float, 3>(p.pos), arr<float, 3>(p.pyr), arr<float, 3>(p.rot),
            p.flags};
}

// Makes a deep copy: strings and arrays end up in std::string and std::vector, so the result holds
// no pointer into f, and f can be cleared afterwards.
CFile cerealOf(const MapFileText& f) {
    CFile c;
    c.version = f.version;
    c.sceneFile = str(f.sceneFile);
    c.loadScreen = str(f.loadScreen);
    for (int i = 0; i < eaSize(&f.imports); ++i)
        c.imports.push_back(str(f.imports[i]));
    c.refs = list<CPlace>(f.refs, placeOf);
    for (int i = 0; i < eaSize(&f.defs); ++i) {
        const MapDefText& d = *f.defs[i];
        CDef e;
        e.name = str(d.name);
        e.obj = str(d.obj);
        e.groups = list<CPlace>(d.groups, placeOf);
        e.properties = list<CProperty>(d.properties, [](const MapPropertyText& p) {
            return CProperty{str(p.name), str(p.value), p.type};
        });
        e.tints = list<CInts>(d.tints, [](const MapColorsText& t) {
            return CInts{std::vector<int32_t>(t.rgb, t.rgb + 6)};
        });
        e.ambients = list<CInts>(d.ambients, [](const MapColorText& t) {
            return CInts{std::vector<int32_t>(t.rgb, t.rgb + 3)};
        });
        e.omnis = list<COmni>(d.omnis, [](const MapOmniText& o) {
            return COmni{arr<int32_t, 3>(o.rgb), o.radius, str(o.word)};
        });
        e.cubemaps = list<CCubemap>(d.cubemaps, [](const MapCubemapText& m) {
            return CCubemap{m.size, m.captureSize, m.blur, m.time};
        });
        e.volumes = list<CVolume>(d.volumes,
                                  [](const MapVolumeText& v) { return CVolume{arr<float, 3>(v.size)}; });
        e.sounds = list<CSound>(d.sounds, [](const MapSoundText& s) {
            return CSound{str(s.name), s.volume, s.radius, s.ramp, str(s.word)};
        });
        e.replaceTexes = list<CReplaceTex>(d.replaceTexes, [](const MapReplaceTexText& r) {
            return CReplaceTex{r.slot, str(r.name)};
        });
        e.texSwaps = list<CTexSwap>(d.texSwaps, [](const MapTexSwapText& s) {
            return CTexSwap{str(s.source), str(s.dest), s.composite};
        });
        e.beacons = list<CBeacon>(d.beacons,
                                  [](const MapBeaconText& b) { return CBeacon{str(b.name), b.radius}; });
        e.fogs = list<CFog>(d.fogs, [](const MapFogText& g) {
            return CFog{g.radius, g.nearDist, g.farDist, arr<int32_t, 3>(g.rgb1),
                        arr<int32_t, 3>(g.rgb2), g.speed};
        });
        e.lods = list<CLod>(d.lods, [](const MapLodText& l) {
            return CLod{l.farDist, l.farFade, l.scale, l.nearDist};
        });
        e.type = str(d.type);
        e.flags = d.flags;
        e.alpha = d.alpha;
        e.soundScript = str(d.soundScript);
        // The def is moved, so its strings and vectors change owner without being copied; e is
        // made anew on the next pass.
        c.defs.push_back(std::move(e));
    }
    return c;
}

// ---- The invented map ----

constexpr int kBlocks = 500;         // blocks of a street, each its own def
constexpr int kPiecesPerBlock = 16;  // boxes placed in each block
constexpr int kPieceKinds = 600;     // distinct box defs, shared between blocks
// More roots than blocks, so blocks repeat: with r % 500, blocks 0 to 199 are placed three times
// and the others twice.
constexpr int kRoots = 1200;         // root references of blocks

void placeRotated(GroupDef* parent, GroupDef* child, float x, float y, float z, float yaw) {
    Mat4 m;
    // The rotation fills the upper three rows and setVec3 the last, which holds the position.
    // Starting from identity leaves a valid matrix when yaw is 0 and the rotation step is skipped.
    identityMat4(m);
    if (yaw != 0) {
        const Vec3 pyr = {0, yaw, 0};
        createMat3PYR(m, pyr);
    }
    setVec3(m[3], x, y, z);
    groupDefAddChild(parent, child, m);
}

void setColor(uint8_t c[4], int r, int g, int b) {
    // Writes three of the four bytes and leaves c[3] as it was. Values are cut to a byte, so
    // callers must stay within 0 to 255; the largest computed here is 10 + 199 = 209.
    c[0] = uint8_t(r);
    c[1] = uint8_t(g);
    c[2] = uint8_t(b);
}

// Features on a share of the boxes, as a hand-made city has them.
void decorate(GroupDef* def, int i) {
    char text[64];
    // The remainders are independent, so a def can get several features or none. For i = 12 the
    // tint (12 % 4 = 0) and the Layer property (12 % 3 = 0) apply and the rest do not. Tint and
    // light both write color[0] but never on the same def: a tint needs an even i, while i % 6 ==
    // 1 is always odd.
    if (i % 4 == 0) {
        setColor(def->color[0], 10 + i % 200, 20, 30);
        setColor(def->color[1], 40, 50 + i % 150, 60);
        def->stateFlags |= kGroupStateTint;
    }
    if (i % 6 == 1) {
        setColor(def->color[0], 255, 200, 100 + i % 100);
        def->lightRadius = 10.0f + float(i % 40);
        def->contentFlags |= kGroupContentOmni;
    }
    if (i % 8 == 2) {
        std::snprintf(text, sizeof text, "Veraviri_bells_%d", i % 37);
        groupSetString(&def->soundName, text);
        // At most 64 + 189 = 253, which still fits the byte.
        def->soundVolume = uint8_t(64 + i % 190);
        def->soundRadius = 40;
        def->soundRamp = 5;
        def->stateFlags |= kGroupStateSound;
    }
    if (i % 5 == 3) {
        std::snprintf(text, sizeof text, "Roreduzaro_brick_%d", i % 23);
        groupSetString(&def->replaceTex[1], text);
        def->stateFlags |= kGroupStateReplaceTex1;
    }
    if (i % 10 == 4) {
        def->alpha = 0.5f;
        def->stateFlags |= kGroupStateAlpha;
    }
    if (i % 12 == 5) {
        setVec3(def->volumeSize, 4, 10, 6);
        def->contentFlags |= kGroupContentVolume;
    }
    if (i % 7 == 6) def->contentFlags |= kGroupContentNoColl;
    if (i % 3 == 0) {
        PropertyEnt* prop = createPropertyEnt();
        std::snprintf(text, sizeof text, "Street_%d", i % 19);
        propertyEntSet(prop, "Layer", text, 0);
        // When the add is refused, the property still belongs to this function and is destroyed
        // here; after a successful add it is left to the def.
        if (!groupDefAddPropertyEnt(def, prop, false)) destroyPropertyEnt(prop);
    }
    if (i % 9 == 7) groupSetString(&def->type, "Fountain.fx");
}

// The map's text, from the world the kit builds and the writer saves.
std::string cityText() {
    // Declared first and so destroyed last: the defs gathered below are used until the map has
    // been saved.
    vtrtest::WorldScope world;
    std::vector<GroupDef*> pieces;
    for (int i = 0; i < kPieceKinds; ++i) {
        GroupDef* d = vtrtest::kitCube("grpPiece" + std::to_string(i), 1.0f + float(i % 5));
        decorate(d, i);
        pieces.push_back(d);
    }
    std::vector<GroupDef*> blocks;
    for (int b = 0; b < kBlocks; ++b) {
        GroupDef* block = vtrtest::kitCube("grpBlock" + std::to_string(b), 1);
        // Steps of 13 give a block sixteen different pieces, as 15 * 13 = 195 stays below 600.
        // Block 0 takes pieces 0, 13, 26 and on to 195, block 1 starts at 7. Blocks share pieces:
        // number 91 is in block 0 (p = 7) and in block 13 (p = 0). Every fourth box stays
        // unrotated; p = 5 gets a yaw of 1.25.
        for (int p = 0; p < kPiecesPerBlock; ++p)
            placeRotated(block, pieces[size_t((b * 7 + p * 13) % kPieceKinds)], float(p * 3),
                         float(p % 2), float((p * 5) % 11), (p % 4) ? float(p) * 0.25f : 0.0f);
        // The offset of one gives a block other features than the piece of the same number: block
        // 0 is decorated as 1 and becomes a light, while piece 0 is tinted.
        decorate(block, b + 1);
        vtrtest::kitFinish(block);
        blocks.push_back(block);
    }
    // Lays the roots out in rows of 40, 60 units apart; r / 40 is an integer division. Root 85
    // lands in column 5 of row 2, at x = 300 and z = 120.
    for (int r = 0; r < kRoots; ++r) {
        DefTracker* ref = vtrtest::kitRoot(blocks[size_t(r % kBlocks)], float(r % 40) * 60.0f,
                                           0, float(r / 40) * 60.0f);
        (void)ref;
    }
    char* text = nullptr;
    groupSaveAllToString(&text);
    // The text is copied before estrDestroy frees it, and a null result becomes an empty string.
    std::string out = text ? text : "";
    estrDestroy(&text);
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The stream does not make missing folders and would just fail to open, so they are made
    // first. The path needs a folder part, as both callers' paths have.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read right after.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The loader's two ways in.
bool readMapText(MapFileText* rec) {
    // A tokenizer that could not be made counts as a failed read. Otherwise it is destroyed
    // whether or not the parse succeeds, and rec keeps what was read for the caller to clear.
    Tokenizer* t = tokenizerCreateFile(kMapPath, true);
    if (!t) return false;
    bool ok = ParserReadTokenizer(t, ParseMapFile, rec, nullptr);
    tokenizerDestroy(t);
    return ok;
}
bool readMapCache(MapFileText* rec) {
    SimpleBuf* buffer = SerializeReadOpen(kCachePath, mapFormatChecksum(), false);
    // The && keeps a null buffer away from the reader, so a cache that could not be opened is a
    // failed read.
    return buffer && ParserReadBinaryFile(nullptr, buffer, kCachePath, ParseMapFile, rec, nullptr);
}

// The benchmark's game folder, made once: the map, its cache and cereal's file of the same
// records.
struct Files {
    std::string folder;
    int defs = 0;
    Files() {
        // The process id in the name keeps two runs at the same time out of each other's folder,
        // which the destructor deletes whole.
        folder = (std::filesystem::temp_directory_path() /
                  ("vtr-maploading-" + std::to_string(getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        // Must come before the first write, as the map, cache and cereal paths are all relative.
        std::filesystem::current_path(folder);
        fileDataDirInit();
        writeFile(kMapPath, cityText());
        // The map was written with a plain stream, past the file layer, which is reset before it
        // is asked to read it.
        fileResetForTests();
        MapFileText rec{};
        if (!readMapText(&rec)) std::fprintf(stderr, "the map's text did not parse\n");
        // Later reads must reach this number of defs, and report counts it as the items of one
        // iteration.
        defs = eaSize(&rec.defs);
        // Makes the folders on the way to the cache, and the bin writer then fills the file at
        // that path.
        writeFile(kCachePath, "");
        ParserWriteBinaryFile(nullptr, kCachePath, ParseMapFile, &rec, nullptr, 0);
        {
            // The block closes the stream, so cereal's file is complete on disk before its size is
            // taken or a benchmark reads it.
            std::ofstream out(kCerealPath, std::ios::binary);
            cereal::BinaryOutputArchive archive(out);
            archive(cerealOf(rec));
        }
        // rec is a local, but the strings and arrays the parser hung on it are not freed with it.
        // By now both other files have been written from them.
        StructClearFields(ParseMapFile, &rec);
        fileResetForTests();
    }
    ~Files() {
        // With an error code the calls report failure without throwing, which a destructor must
        // not do. The process steps out of the folder before it is removed.
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
    }
};

const Files& files() {
    // Built on the first call and destroyed at normal exit, which removes the folder. The first
    // call does all the slow work, so it must not fall inside a timed loop.
    static Files f;
    return f;
}

void report(benchmark::State& state, const char* path) {
    state.SetItemsProcessed(int64_t(state.iterations()) * files().defs);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(path)));
    state.counters["file_KB"] = double(std::filesystem::file_size(path)) / 1024.0;
}

// With the argument freed:1 the records are freed inside the timing, as a load does once it has
// built the world from them; with freed:0 outside it, the read alone.
template <class Read>
void readMap(benchmark::State& state, const char* path, Read&& read) {
    const bool timedFree = state.range(0) != 0;
    for (auto _ : state) {
        // The parser gets empty records on each pass, so nothing from the last read is added to or
        // freed twice.
        MapFileText rec{};
        // Checked on each pass, so that a read that stops early cannot pass for a fast one.
        if (!read(&rec) || eaSize(&rec.defs) != files().defs) state.SkipWithError("read failed");
        if (!timedFree) state.PauseTiming();
        StructClearFields(ParseMapFile, &rec);
        if (!timedFree) state.ResumeTiming();
    }
    report(state, path);
}

void BM_MapText(benchmark::State& state) {
    readMap(state, kMapPath, readMapText);
}

void BM_MapCache(benchmark::State& state) {
    readMap(state, kCachePath, readMapCache);
}

void BM_CerealBinary(benchmark::State& state) {
    const bool timedFree = state.range(0) != 0;
    for (auto _ : state) {
        // Held by pointer so that reset can free the records at a chosen point, inside the timing
        // or outside it, as readMap does with StructClearFields.
        auto file = std::make_unique<CFile>();
        {
            // The file is read whole and then decoded from memory. The block ends before the timer
            // can pause, so the buffers are freed inside the timing in both variants; freed:0
            // leaves out the records alone.
            std::istringstream in(readWhole(kCerealPath));
            cereal::BinaryInputArchive archive(in);
            archive(*file);
        }
        if (int(file->defs.size()) != files().defs) state.SkipWithError("cereal read failed");
        benchmark::DoNotOptimize(file.get());
        if (!timedFree) state.PauseTiming();
        file.reset();
        if (!timedFree) state.ResumeTiming();
    }
    report(state, kCerealPath);
}

BENCHMARK(BM_MapText)->ArgName("freed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapCache)->ArgName("freed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CerealBinary)->ArgName("freed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

// The files are made before any benchmark runs, so that no measurement includes them.
int main(int argc, char** argv) {
    // Initialize takes the flags it knows out of argv. Whatever remains is unknown and ends the
    // program before the city is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
