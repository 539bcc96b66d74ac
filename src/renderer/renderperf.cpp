/*
 * Measures how many triangles and draw calls per second the renderer manages with rock models of
 * growing size. A test looks the models up, builds for each row a request holding one or both of
 * its models, and hands that to the runner, which by default goes through the render thread's
 * queue. Seconds, triangles and frames are summed over the runs and turned into rates. The suite
 * runs mode 0 first, because its best throughput is the reference for the cost figures of the
 * other modes, and writes its result files last. The loaded models, the finder and the runner are
 * file-wide state that all tests share.
 */
#include "renderer/renderperf.h"

#include "anim/model.h"
#include "file/conprint.h"
#include "platform/fs.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderer/rdrframe.h"
#include "renderer/sysspecs.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

// These counts are also the suffix of the names perfModelsLoad looks up, so row 0 asks for
// PerfModel_rock_gray_18. Changing a number changes which model is requested.
const int kPerfModelTriangles[kPerfModelRows] = {18, 32, 50, 72, 98, 200, 392, 450, 578, 968, 7200};

namespace {

Model* g_models[kPerfModelRows][2] = {};
int g_loads = 0;

// The first command carries the record's address, not its contents, so the record must stay alive
// until the test has written it. perfRunRequest reads the results as soon as this returns, which
// is why the flush comes last.
void queueRun(RtPerfTestRecord* record, const RtPerfTestCmd* request) {
    RtPerfTestRecord* address = record;
    // The test alternates the white default with the grey built-in texture; the queue orders
    // this write before the test reads it.
    const BasicTexture* grey = texGrey();
    rtPerfSetSecondTexture(grey && grey->id > 0 ? uint32_t(grey->id) : 0u);
    rdrQueue(RDRCMD_SET_PERF_TEST_RESULT, &address, sizeof address);
    rdrQueue(RDRCMD_PERF_TEST, request, sizeof *request);
    rdrQueueFlush();
}

PerfRunner g_runner = &queueRun;
PerfModelFinder g_finder = nullptr;

const char* const kPrefixes[2] = {"PerfModel_rock_gray_", "PerfModel2_rock_gray_"};

// Mode 0 draws the row's first model alone; the other modes add the second, so that the draws can
// switch between two models. The triangle count reported is the second model's when there is one.
void buildRequest(int row, int mode, RtPerfTestCmd* request, int* triangles) {
    std::memset(request, 0, sizeof *request);
    *triangles = perfRequestAddModel(perfModel(row, 0), request);
    if (mode != 0) {
        const int second = perfRequestAddModel(perfModel(row, 1), request);
        if (perfModel(row, 1)) *triangles = second;
    }
}

// One row of a mode: its request built and run; false when the row has no models.
bool runRow(int row, int mode, int times, double reference, PerfResult* out) {
    RtPerfTestCmd request;
    int triangles = 0;
    buildRequest(row, mode, &request, &triangles);
    // No model could be added, so there is nothing to time. The caller's result is left untouched
    // and the row is skipped.
    if (!request.count) return false;
    PerfResult r{triangles, 0, 0, 0, 0};
    perfRunRequest(times, mode, &request, &r.trianglesPerSecond, &r.callsPerSecond);
    r.secondsPerCall = r.callsPerSecond > 0 ? 1.0 / r.callsPerSecond : 0.0;
    // Throughput lost against the reference, spread over the calls made. With a reference of
    // 1,000,000 triangles per second, a measured 600,000 and 2,000 calls per second, the cost is
    // 400,000 / 2,000 = 200 triangles per call.
    r.cost = r.callsPerSecond > 0 ? (reference - r.trianglesPerSecond) / r.callsPerSecond : 0.0;
    *out = r;
    return true;
}

FILE* openAppend(const std::string& path, bool* existed) {
    // Append mode creates a missing file, so whether it existed has to be found out before it is
    // opened for writing. The caller writes the heading row on that answer.
    FILE* probe = std::fopen(path.c_str(), "rb");
    *existed = probe != nullptr;
    if (probe) std::fclose(probe);
    return std::fopen(path.c_str(), "ab");
}

}  // namespace

Model* perfModel(int row, int which) {
    return row >= 0 && row < kPerfModelRows && (which == 0 || which == 1) ? g_models[row][which] : nullptr;
}

int perfModelsLoads() {
    return g_loads;
}

void perfModelsReset() {
    for (auto& row : g_models) row[0] = row[1] = nullptr;
    g_loads = 0;
}

// Without a finder, or when a name is not found, the slot stays null and perfRequestAddModel later
// adds nothing for it.
void perfModelsLoad() {
    for (int row = 0; row < kPerfModelRows; ++row) {
        for (int which = 0; which < 2; ++which) {
            // Stops at the first slot already filled, so later tests look up nothing beyond the
            // empty slots in front of it.
            if (g_models[row][which]) return;  // loaded by an earlier test
            char name[64];
            std::snprintf(name, sizeof name, "%s%d", kPrefixes[which], kPerfModelTriangles[row]);
            ++g_loads;
            Model* model = g_finder ? g_finder(name) : nullptr;
            if (!model) continue;
            modelCacheSetupVbo(model, 1, 0);
            g_models[row][which] = model;
        }
    }
}

// Appends one draw record and returns the model's triangle count, or 0 when the model is null or
// the request is full. The count field is raised last, once the record is complete.
int perfRequestAddModel(Model* model, RtPerfTestCmd* request) {
    if (!model || request->count >= kRtPerfRecords) return 0;
    RtDrawRecord* d = rtPerfRecord(request, request->count);
    *d = RtDrawRecord{};
    // The texture entries lie outside the record's own assignment, so they are cleared separately;
    // the copy below may fill fewer than kRtPerfTexEntries of them.
    std::memset(static_cast<void*>(rtDrawEntries(d)), 0, sizeof(RtTexEntry) * kRtPerfTexEntries);
    d->vbo = model->vbo;
    d->brightness = 1.0f;
    const RdrSceneLight& light = rdrSceneLight();
    std::memcpy(d->ambient, light.ambient, sizeof d->ambient);
    std::memcpy(d->diffuse, light.diffuse, sizeof d->diffuse);
    d->ambient[3] = d->diffuse[3] = 1.0f;  // alpha 255
    d->group = -1;
    d->model = model;
    if (RtTexEntry* entries = modelTexEntries(model, nullptr, false, -1, false)) {
        // Clamped at both ends: a model without a vbo copies no entries, and one with more groups
        // than the record has room for is cut to kRtPerfTexEntries.
        const int n = std::min(model->vbo ? model->vbo->texGroupCount : 0, kRtPerfTexEntries);
        std::memcpy(rtDrawEntries(d), entries, sizeof(RtTexEntry) * std::size_t(std::max(n, 0)));
        d->texEntryCount = std::max(n, 0);
    }
    ++request->count;
    return model->triangleCount;
}

void perfSetModelFinder(PerfModelFinder finder) {
    g_finder = finder;
}

// Passing null restores the queue round trip, so the runner can be called without a check.
void perfSetRunner(PerfRunner runner) {
    g_runner = runner ? runner : &queueRun;
}

void perfRunRequest(int times, int mode, RtPerfTestCmd* request, double* trianglesPerSecond, double* callsPerSecond) {
    // A run count of 0 would divide by no time at all: one run at least.
    times = std::max(times, 1);
    double seconds = 0;
    int64_t triangles = 0, calls = 0;
    for (int i = 0; i < times; ++i) {
        RtPerfTestRecord record{mode, kPerfDrawsPerBatch, 0, 0.0f, 0};
        g_runner(&record, request);
        seconds += record.seconds;
        triangles += record.triangles;
        // A frame is one batch of 2048 draws, so 3 frames count as 6144 calls. The sum is 64 bits
        // wide because many runs could overflow an int.
        calls += int64_t(record.frames) * kPerfDrawsPerBatch;
    }
    *trianglesPerSecond = seconds > 0 ? double(triangles) / seconds : 0.0;
    *callsPerSecond = seconds > 0 ? double(calls) / seconds : 0.0;
}

void rdrThroughputTest(PerfResultList* list, int mode, int times) {
    perfModelsLoad();
    PerfResultList local;
    PerfResultList& out = list ? *list : local;
    out = PerfResultList{};
    out.rows.reserve(kPerfModelRows);
    double highest = 0, lowest = DBL_MAX;
    for (int row = 0; row < kPerfModelRows; ++row) {
        PerfResult r;
        if (!runRow(row, mode, times, 0, &r)) continue;
        // Run with a reference of 0, the cost formula yields minus the triangles per call, which
        // means nothing here. The suite works out mode 0's cost once the best row is known.
        r.cost = 0;
        out.rows.push_back(r);
        highest = std::max(highest, r.trianglesPerSecond);
        lowest = std::min(lowest, r.secondsPerCall);
    }
    // With no rows the minimum is still DBL_MAX, which would be printed as a time.
    if (out.rows.empty()) lowest = 0;
    out.maxTrianglesPerSecond = highest;
    out.minSecondsPerCall = lowest;
    conPrintf("Max throughput: %.3f million tris/second", highest * 0.000001);
    conPrintf("Min time: %.3f microseconds/call", lowest * 1000000);
    conPrintf(".");
}

// Turns "A/B:C" into "A B_C". A null or empty card name gives "_", and ".." gives "_..", so the
// result is never empty. Bytes outside the listed ranges become one underscore each.
std::string perfFileName(const char* card) {
    std::string out;
    for (const char* p = card ? card : ""; *p; ++p) {
        const char c = *p;
        if (c == '/' || c == '\\') {
            out += ' ';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
                   c == '_' || c == '-') {
            out += c;
        } else {
            out += '_';
        }
    }
    // A name of dots alone would name a folder.
    if (out.find_first_not_of('.') == std::string::npos) out.insert(out.begin(), '_');
    return out;
}

// Bits 0 to 2 name the state changes and bits 3 and 4 together hold a texture count from 0 to 3.
// Mode 21 is 16 + 4 + 1 and gives " & VBO & VP & 2 textures".
std::string perfModeLabel(int mode) {
    std::string out;
    if (mode & 1) out += " & VBO";
    if (mode & 2) out += " & FP";
    if (mode & 4) out += " & VP";
    if (mode & 24) out += " & " + std::to_string((mode >> 3) & 3) + " textures";
    return out;
}

bool perfResultFolder(std::string* out) {
    char base[4096];
    if (!fsDataDir(base, sizeof base)) return false;
    *out = std::string(base) + "/PerfTest";
    return fsMakePrivateDirs(out->c_str());
}

void perfWriteSuiteFiles(const std::string& folder, const char* card, const PerfResultList& base,
                         const PerfResultList modes[32]) {
    bool existed = false;
    // This file gathers one line per suite run, while the three files below are rewritten for the
    // card. A file that cannot be opened is skipped and the others are still written.
    if (FILE* f = openAppend(folder + "/Throughput.csv", &existed)) {
        if (!existed) {
            std::fprintf(f, "Tris per Model: ");
            for (const PerfResult& r : base.rows) std::fprintf(f, ", %d", r.triangles);
            std::fprintf(f, "\n");
        }
        std::fprintf(f, "%s", card);
        for (const PerfResult& r : base.rows) std::fprintf(f, ", %f", r.trianglesPerSecond);
        std::fprintf(f, "\n");
        std::fclose(f);
    }
    const std::string name = perfFileName(card);
    FILE* costs = std::fopen((folder + "/costs for " + name + ".csv").c_str(), "wb");
    FILE* times = std::fopen((folder + "/times for " + name + ".csv").c_str(), "wb");
    FILE* table = std::fopen((folder + "/table for " + name + ".txt").c_str(), "wb");
    for (FILE* f : {costs, times}) {
        if (!f) continue;
        std::fprintf(f, "Tris per Model: ,");
        for (std::size_t i = 0; i < base.rows.size(); ++i) std::fprintf(f, i ? ", %d" : "%d", base.rows[i].triangles);
        std::fprintf(f, "\n");
    }
    if (table) {
        std::fprintf(table, "{");
        for (std::size_t i = 0; i < base.rows.size(); ++i)
            std::fprintf(table, i ? ", %d" : "%d", base.rows[i].triangles);
        // The text is laid out as C initialisers: the triangle counts closed by -1, then one
        // braced row of microseconds for every mode.
        std::fprintf(table, ", -1},\n{\n");
    }
    // A mode without results still gets its line, so the position of a row in the table remains
    // its mode number.
    for (int mode = 0; mode < 32; ++mode) {
        const PerfResultList& list = modes[mode];
        const std::string label = perfModeLabel(mode);
        if (costs) {
            std::fprintf(costs, "Tri cost (DrawElements%s): ,", label.c_str());
            for (std::size_t i = 0; i < list.rows.size(); ++i) std::fprintf(costs, i ? ", %f" : "%f", list.rows[i].cost);
            std::fprintf(costs, "\n");
        }
        if (times) {
            std::fprintf(times, "Microseconds (Triangles DrawElements%s): ,", label.c_str());
            for (std::size_t i = 0; i < list.rows.size(); ++i)
                std::fprintf(times, i ? ", %f" : "%f", list.rows[i].secondsPerCall * 1000000);
            std::fprintf(times, "\n");
        }
        if (table) {
            std::fprintf(table, "{");
            for (std::size_t i = 0; i < list.rows.size(); ++i)
                std::fprintf(table, i ? ", %ff" : "%ff", list.rows[i].secondsPerCall * 1000000);
            std::fprintf(table, "},\n");
        }
    }
    if (table) std::fprintf(table, "},\n");
    for (FILE* f : {costs, times, table})
        if (f) std::fclose(f);
}

void rdrThroughputTestSuite(int times) {
    PerfResultList base;
    rdrThroughputTest(&base, 0, times);
    const double reference = base.maxTrianglesPerSecond;
    static PerfResultList modes[32];
    // The lists are static and still hold the previous suite's rows.
    for (PerfResultList& m : modes) m = PerfResultList{};
    // Mode 0 is not run again: its rows are copied from the base run, with the cost filled in now
    // that the reference is known.
    for (const PerfResult& r : base.rows)
        modes[0].rows.push_back({r.triangles, r.callsPerSecond > 0 ? (reference - r.trianglesPerSecond) / r.callsPerSecond : 0,
                                 r.secondsPerCall, r.trianglesPerSecond, r.callsPerSecond});
    for (int mode = 1; mode < 32; ++mode) {
        for (int row = 0; row < kPerfModelRows; ++row) {
            PerfResult r;
            if (!runRow(row, mode, times, reference, &r)) continue;
            modes[mode].rows.push_back(r);
            conPrintf("Tris per model: %d", r.triangles);
            conPrintf(" Cost: %f  tris/call", r.cost);
            conPrintf(" Time: %f  microseconds/call", r.secondsPerCall * 1000000);
            conPrintf(".");
        }
    }
    std::string folder;
    if (perfResultFolder(&folder)) perfWriteSuiteFiles(folder, sysSpecs()->videoCardName, base, modes);
}

void rdrPerfTestCommand(int kind, int a, int b) {
    if (kind == 1) {
        rdrThroughputTestSuite(a);
    } else {
        rdrThroughputTest(nullptr, a, b);
    }
}
