// The render throughput test: triangles and draw calls per second for eleven test models of
// growing size and 32 mixes of state changes, driven through the render thread's test (render
// commands 48 and 49), printed to the console and written as result files for comparison
// between cards ("perftest" and "perftestsuite").
#pragma once

#include "renderthread/rtperf.h"

#include <string>
#include <vector>

struct Model;

inline constexpr int kPerfModelRows = 11;
inline constexpr int kPerfDrawsPerBatch = 2048;
extern const int kPerfModelTriangles[kPerfModelRows];

struct PerfResult {
    int triangles;
    double cost;            // triangles per call below the reference throughput
    double secondsPerCall;
    double trianglesPerSecond, callsPerSecond;
};
struct PerfResultList {
    std::vector<PerfResult> rows;
    double maxTrianglesPerSecond = 0, minSecondsPerCall = 0;
};

// The two test models of a row ("PerfModel_rock_gray_%d", "PerfModel2_rock_gray_%d").
Model* perfModel(int row, int which);
void perfModelsLoad();
int perfModelsLoads();  // how many times models were looked up (tests)
void perfModelsReset();

int perfRequestAddModel(Model* model, RtPerfTestCmd* request);
// Runs the request n times (at least once) in mode m.
void perfRunRequest(int times, int mode, RtPerfTestCmd* request, double* trianglesPerSecond, double* callsPerSecond);
// One run of the render thread's test; tests put their own in place of the queue round trip.
using PerfRunner = void (*)(RtPerfTestRecord* record, const RtPerfTestCmd* request);
void perfSetRunner(PerfRunner runner);
// The model of an object-library definition by name, loading its file when needed: the world's,
// which the program's wiring installs (the renderer cannot reach the world).
using PerfModelFinder = Model* (*)(const char* name);
void perfSetModelFinder(PerfModelFinder finder);

void rdrThroughputTest(PerfResultList* list, int mode, int times);
void rdrThroughputTestSuite(int times);

// The result files: the card's name as a file name (only letters, digits, blank, '.', '_' and
// '-'; '/' and '\' become blanks), the row label of a mode, and the folder they go to (the
// per-user data folder's "PerfTest").
std::string perfFileName(const char* card);
std::string perfModeLabel(int mode);
bool perfResultFolder(std::string* out);
void perfWriteSuiteFiles(const std::string& folder, const char* card, const PerfResultList& base,
                         const PerfResultList modes[32]);
// The console's "perftest" (kind 0: mode a, runs b) and "perftestsuite" (kind 1: runs a).
void rdrPerfTestCommand(int kind, int a, int b);
