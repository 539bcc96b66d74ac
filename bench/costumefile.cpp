// Reading a costume file as the load screen does on every selection: its text parsed, the 29
// scale values clamped, the texts checked against their limit and the costume validated and put
// on the edited player, over the costume editor's test menu. Beside it, the text parse alone,
// and yaml-cpp reading the same fields from YAML with the same clamps and limits.
#include <benchmark/benchmark.h>

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "charcreate/costumefile.h"
#include "core/earray.h"
#include "core/estring.h"
#include "costume/costume.h"
#include "system/error.h"
#include "support/charcreate/editorkit.h"

namespace {

void quiet(const char*) {}

// The file's keys for the single scale values, then for the face sets of three.
constexpr std::array<const char*, kCostumeFaceScales> kScaleKeys = {
    "Scale",      "BoneScale", "HeadScale", "ShoulderScale", "ChestScale",
    "WaistScale", "HipScale",  "LegScale",  "ArmScale"};
constexpr std::array<const char*, kCostumeFaceScaleSets> kFaceKeys = {
    "HeadScales", "BrowScales", "CheekScales", "ChinScales", "CraniumScales", "JawScales", "NoseScales"};
constexpr std::array<const char*, 4> kColorKeys = {"Color1", "Color2", "Color3", "Color4"};

void emitRgb(YAML::Emitter& out, uint32_t colour) {
    out << YAML::Flow << YAML::BeginSeq << (colour & 0xFF) << (colour >> 8 & 0xFF) << (colour >> 16 & 0xFF)
        << YAML::EndSeq;
}

void emitText(YAML::Emitter& out, const char* key, const char* value) {
    if (value) out << YAML::Key << key << YAML::Value << value;
}

// The costume's fields as YAML under the file's own keys; parts are a list of maps.
std::string costumeYaml(const Costume* c) {
    YAML::Emitter out;
    out << YAML::BeginMap;
    emitText(out, "EntTypeFile", c->entTypeFile);
    emitText(out, "CostumeFilePrefix", c->filePrefix);
    out << YAML::Key << "BodyType" << YAML::Value << c->bodyType;
    for (int i = 0; i < kCostumeFaceScales; ++i) out << YAML::Key << kScaleKeys[i] << YAML::Value << c->scales[i];
    for (int set = 0; set < kCostumeFaceScaleSets; ++set) {
        out << YAML::Key << kFaceKeys[set] << YAML::Value << YAML::Flow << YAML::BeginSeq;
        for (int k = 0; k < 3; ++k) out << c->scales[kCostumeFaceScales + 3 * set + k];
        out << YAML::EndSeq;
    }
    out << YAML::Key << "SkinColor" << YAML::Value;
    emitRgb(out, c->skinColor);
    out << YAML::Key << "NumParts" << YAML::Value << c->numParts;
    out << YAML::Key << "CostumePart" << YAML::Value << YAML::BeginSeq;
    for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
        const CostumePart* p = c->parts[slot];
        out << YAML::BeginMap;
        emitText(out, "Name", p->name ? p->name : "");
        for (int k = 0; k < 4; ++k) {
            out << YAML::Key << kColorKeys[k] << YAML::Value;
            emitRgb(out, p->color[k]);
        }
        emitText(out, "Texture1", p->texture1);
        emitText(out, "Texture2", p->texture2);
        emitText(out, "Geometry", p->geometry);
        emitText(out, "Fx", p->fx);
        emitText(out, "DisplayName", p->displayName);
        emitText(out, "RegionName", p->regionName);
        emitText(out, "BodySetName", p->bodySetName);
        out << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
    return out.c_str();
}

struct World {
    editorkit::EditedPlayer player;
    std::string text;  // the costume as the writer writes it
    std::string yaml;  // the same fields as YAML
    World() {
        errorSetCallback(&quiet);
        editorkit::loadEditorMenus();
        player = editorkit::newEditedPlayer();
        player.me->pl->costumes[0] = player.costume;
        Costume* c = player.costume;
        c->skinColor = costumeColor(250, 220, 200);
        for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
            c->parts[slot]->color[0] = costumeColor(31, 31, 31);
            c->parts[slot]->color[1] = costumeColor(227, 227, 227);
        }
        char* written = costume_WriteText(c);
        text = written;
        estrDestroy(&written);
        yaml = costumeYaml(c);
    }
};
World& world() {
    static World w;
    return w;
}

void BM_CostumeFileLoad(benchmark::State& state) {
    World& w = world();
    if (!costumeFileLoadText(w.text.c_str())) state.SkipWithError("the costume does not load");
    for (auto _ : state) benchmark::DoNotOptimize(costumeFileLoadText(w.text.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_CostumeFileLoad);

void BM_CostumeFileParse(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        Costume* c = costumeFileParse(w.text.c_str());
        benchmark::DoNotOptimize(c);
        costume_Destroy(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.text.size()));
}
BENCHMARK(BM_CostumeFileParse);

// What the peer reads the YAML into: the loader's fields as plain values.
struct YamlPart {
    std::string name, texture1, texture2, geometry, fx, displayName, regionName, bodySetName;
    uint32_t color[4] = {};
};
struct YamlCostume {
    std::string entTypeFile, filePrefix;
    int bodyType = 0, numParts = 0;
    float scales[kCostumeScaleCount] = {};
    uint32_t skinColor = 0;
    std::vector<YamlPart> parts;
};

bool over(const std::string& s) { return s.size() > size_t(kCostumeFileStringLimit); }

void readText(const YAML::Node& map, const char* key, std::string* to) {
    if (const YAML::Node n = map[key]) *to = n.as<std::string>();
}

uint8_t channel(const YAML::Node& n) { return uint8_t(std::clamp(n.as<int>(), 0, 255)); }

uint32_t readRgb(const YAML::Node& n) {
    if (!n.IsSequence() || n.size() != 3) throw YAML::Exception(n.Mark(), "three colour values");
    return costumeColor(channel(n[0]), channel(n[1]), channel(n[2]));
}

// The same reading as the loader's: every field, the 29 values past Scale clamped (a value that
// is not a number refuses the file), exactly 30 parts, long texts cleared or "none".
bool readCostumeYaml(const std::string& yaml, YamlCostume* c) {
    try {
        const YAML::Node doc = YAML::Load(yaml);
        readText(doc, "EntTypeFile", &c->entTypeFile);
        readText(doc, "CostumeFilePrefix", &c->filePrefix);
        if (const YAML::Node n = doc["BodyType"]) c->bodyType = n.as<int>();
        for (int i = 0; i < kCostumeFaceScales; ++i)
            if (const YAML::Node n = doc[kScaleKeys[i]]) c->scales[i] = n.as<float>();
        for (int set = 0; set < kCostumeFaceScaleSets; ++set)
            if (const YAML::Node n = doc[kFaceKeys[set]])
                for (int k = 0; k < 3 && k < int(n.size()); ++k)
                    c->scales[kCostumeFaceScales + 3 * set + k] = n[k].as<float>();
        if (const YAML::Node n = doc["SkinColor"]) c->skinColor = readRgb(n);
        if (const YAML::Node n = doc["NumParts"]) c->numParts = n.as<int>();
        const YAML::Node parts = doc["CostumePart"];
        if (!parts || !parts.IsSequence() || parts.size() != size_t(kCostumePartSlots)) return false;
        c->parts.resize(parts.size());
        for (size_t slot = 0; slot < parts.size(); ++slot) {
            const YAML::Node p = parts[slot];
            YamlPart& to = c->parts[slot];
            readText(p, "Name", &to.name);
            for (int k = 0; k < 4; ++k)
                if (const YAML::Node n = p[kColorKeys[k]]) to.color[k] = readRgb(n) | 0xFF000000u;
            readText(p, "Texture1", &to.texture1);
            readText(p, "Texture2", &to.texture2);
            readText(p, "Geometry", &to.geometry);
            readText(p, "Fx", &to.fx);
            readText(p, "DisplayName", &to.displayName);
            readText(p, "RegionName", &to.regionName);
            readText(p, "BodySetName", &to.bodySetName);
        }
    } catch (const YAML::Exception&) {
        return false;
    }
    c->skinColor |= 0xFF000000u;
    for (int i = kCostumeBoneScale; i < kCostumeScaleCount; ++i) {
        if (!std::isfinite(c->scales[i])) return false;
        c->scales[i] = std::clamp(c->scales[i], -1.0f, 1.0f);
    }
    if (over(c->entTypeFile) || over(c->filePrefix)) return false;
    for (YamlPart& p : c->parts) {
        for (std::string* s : {&p.name, &p.displayName, &p.bodySetName, &p.regionName})
            if (over(*s)) s->clear();
        for (std::string* s : {&p.geometry, &p.fx, &p.texture1, &p.texture2})
            if (over(*s)) *s = "none";
    }
    return true;
}

// The peer: the YAML parsed into its node tree, then the same fields read with the same checks.
void BM_YamlCppLoadAndCheck(benchmark::State& state) {
    World& w = world();
    if (YamlCostume c; !readCostumeYaml(w.yaml, &c)) state.SkipWithError("the YAML does not load");
    for (auto _ : state) {
        YamlCostume c;
        const bool ok = readCostumeYaml(w.yaml, &c);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(c.parts.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.yaml.size()));
}
BENCHMARK(BM_YamlCppLoadAndCheck);

}  // namespace

BENCHMARK_MAIN();
