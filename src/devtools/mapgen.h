// The random mission-map generator: piece sets from the object library or "MapGeneration.def",
// the per-mapset rules of "MapGeneration.rules", the measured pieces cached in
// "MapGeneration.pieces", the placement that grows a map as a tree of pieces, and the writing of
// that tree as a map file with mission labels and floor extents. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/mathutil.h"

struct GroupDef;

inline constexpr int kMapGenNameSize = 128;          // 127 characters
inline constexpr int kMapGenPathSize = 512;          // 511 characters
inline constexpr int kMapGenPortalsMax = 8;
inline constexpr int kMapGenMaxDepthCap = 64;        // deeper rules would only exhaust the stack
inline constexpr int kMapGenRuleIntLimit = 1000000;  // a rule's whole numbers are held to +-this
inline constexpr int kMapGenMapAttempts = 25;
inline constexpr int kMapGenPortalAttempts = 5;
inline constexpr int kMapGenTimeLimitSeconds = 5;
inline constexpr float kMapGenFloorOffset = 4096;    // between the floors an elevator pair joins
inline constexpr int kMapGenSnap = 16;
inline constexpr uint8_t kMapGenSkipEntry = 0x40;    // child entries the footprint leaves out

// The data files, named below the developer data root's "defs" folder.
inline constexpr char kMapGenDefFile[] = "MapGeneration.def";
inline constexpr char kMapGenRulesFile[] = "MapGeneration.rules";
inline constexpr char kMapGenPiecesFile[] = "MapGeneration.pieces";

enum MapGenPieceType : int {
    kMapGenStart = 0,
    kMapGenEnd = 1,
    kMapGenHall = 2,
    kMapGenRoom = 3,
    kMapGenDoor = 4,
    kMapGenElevator = 5,
};
enum MapGenPieceSize : int { kMapGenSmall = 0, kMapGenMedium = 1, kMapGenLarge = 2 };

struct MapGenPoint {
    float x, z;
};

struct MapGenPiece {
    char name[kMapGenNameSize] = "";
    char path[kMapGenPathSize] = "";
    int portals = 0;
    int type = kMapGenStart;
    int size = kMapGenSmall;
    std::vector<MapGenPoint> footprint;   // empty until measured
    double area = 0;
    Vec3 encounterPos = {0, 0, 0};
    int hasEncounter = 0;
    int hasObjectiveSpawn = 0;
    Vec3 portalPos[kMapGenPortalsMax] = {};
    Vec3 portalDir[kMapGenPortalsMax] = {};
    bool unmeasurable = false;            // its definition gave no footprint points
};

struct MapGenSet {
    char name[kMapGenNameSize] = "";
    std::vector<MapGenPiece*> pieces;     // owned
};

struct MapGenRule {
    char name[kMapGenNameSize] = "";
    MapGenSet* set = nullptr;             // linked by mapset name, or none
    char mapset[kMapGenNameSize] = "";
    char scenefile[kMapGenNameSize] = "";
    char scenefileVillains[kMapGenNameSize] = "";
    char ambientSound[kMapGenNameSize] = "";
    float minarea = 0;
    float maxarea = 1000;
    int branch = 0;
    int minhalls = 0;
    int maxhalls = 100;
    int minDepth = 0;
    int maxDepth = 0;                     // held to kMapGenMaxDepthCap when read
    int rooms = 0;
    int objectives = 0;
    int objectivedepth = 0;               // kept, not used
    int roomsperfloor = 0;
};

// One piece of the map tree. A door placed in an opening uses only piece, mat and
// neighbours[0] (its host).
struct MapGenPlacedPiece {
    MapGenPiece* piece = nullptr;
    MapGenPlacedPiece* neighbours[kMapGenPortalsMax] = {};
    MapGenPlacedPiece* doors[kMapGenPortalsMax] = {};
    int parentPortal = -1;
    Mat4 mat = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    MapGenPlacedPiece* root = nullptr;
    int depth = 0;
    int floor = 0;
    int extentsFloor = 0;                 // 1 the root, 2.. an arrival elevator, else 0
    float extents[4] = {0, 0, 0, 0};      // min x, min z, max x, max z
    int roomCount = 0;
    bool doorsFlag = false;
    float subtreeArea = 0;
    int objectiveScore = 0;
    int encounterScore = 0;
    int bfsNumber = 0;
};

// Copied before and restored after every recursive step of the placement.
struct MapGenBudget {
    int hallRun = 0;
    double remainingArea = 0;
    double minimumArea = 0;
    int depthCounter = 0;
};

// The generator's process-wide state. The window (built elsewhere) sets the working directory,
// the villain switch, the manual check and the validation result; the map writer sets the rest.
struct MapGenState {
    std::vector<MapGenSet*> sets;         // owned
    std::vector<std::string> excluded;    // piece names kept out of the sets
    std::vector<MapGenRule*> rules;       // owned, replaced whole on every load
    bool piecesRead = false;              // the pieces file is read once
    bool piecesDirty = false;             // a piece was measured since the last save
    MapGenPlacedPiece* root = nullptr;    // the current map
    uint32_t startMs = 0;                 // when the current map was started
    int elevatorFloor = -1;               // highest floor with an elevator up reserved
    int lastSeed = 0;
    std::string workingDir;               // where maps are written
    std::string lastWrittenPath;
    bool mapWritten = false;
    bool lastValidation = false;          // "Valid_R_" names while set
    bool villains = false;                // villain scene file
    bool manualCheckPending = false;      // no map is made while set
};
MapGenState& mapGenState();

// What the generator asks of its surroundings; tests give their own.
struct MapGenEnvironment {
    uint32_t (*nowMs)() = nullptr;        // monotonic milliseconds (none: the platform clock)
    void (*print)(const char* text) = nullptr;   // console lines (none: conPrintf)
    // The developer data root (a game path, or a disk folder), where the fixed developer drive
    // of the data files once was; the program installs it. None or empty: no data files.
    const char* (*dataRoot)() = nullptr;
};
MapGenEnvironment& mapGenEnvironment();

// ---- Data files

// The folder holding the three data files: "<developer data root>/defs", unless a disk folder
// is set (tests); empty while neither is known (no file opens then).
std::string mapGenDataFolder();
void mapGenSetDataFolder(const char* folder);   // null: back to the developer data root
// A data file's disk path (reading: where it is found; writing: where it goes); empty without
// a folder.
std::string mapGenDataPath(const char* fileName, bool forWriting = false);

// Whether a name may go into a data file or a map line: [A-Za-z0-9_./-] only, not empty.
bool mapGenNameIsSafe(const char* name);

// The piece sets of "MapGeneration.def" (appended to the sets); false when it cannot be read.
bool mapGenLoadDefs();
void mapGenParseDefs(const char* text);
// The rules, (re)read and linked to their sets; false when the file cannot be read (no rules).
bool mapGenLoadRules();
void mapGenParseRules(const char* text);
// The sets from the object-library name index.
void mapGenBuildSetsFromLibrary();
// The set (and portals, type, size) a library path gives: false when the path is skipped.
struct MapGenPathInfo {
    std::string set;
    int portals = 0;
    int type = kMapGenRoom;
    int size = kMapGenSmall;
};
bool mapGenClassifyPath(const char* path, MapGenPathInfo* out);

// The pieces file: read into the sets and the exclude list, and its text as written.
void mapGenParsePieces(const char* text);
std::string mapGenPiecesText();
bool mapGenWritePieces();   // false (with a console line) when it could not be written

// One step of measuring: 1 while work remains this frame, 0 when every piece is measured.
int mapGenProcessPieces();
// The named definition as the editor's pending piece, or asked of the map server.
void mapGenMakePending(const char* name);

MapGenSet* mapGenFindSet(const char* name);       // any case; the last of that name
MapGenRule* mapGenFindRule(const char* name);     // any case; the last of that name
MapGenPiece* mapGenFindPiece(MapGenSet* set, const char* name);   // any case
void mapGenFreeSets();
void mapGenFreeRules();

// ---- Piece geometry

// The world (x, z) of every vertex of the def's model and, recursively, of its children under
// mat (children with kMapGenSkipEntry left out), appended to points.
void mapGenCollectPoints(const GroupDef* def, const Mat4 mat, std::vector<MapGenPoint>* points);
// The four corners of the points' axis-aligned box, counter-clockwise from (min x, min z).
std::vector<MapGenPoint> mapGenBoundingBox(const std::vector<MapGenPoint>& points);
// A Graham scan: the hull counter-clockwise from the point of smallest z.
std::vector<MapGenPoint> mapGenConvexHull(const std::vector<MapGenPoint>& points);
// Twice the polygon's signed area (positive counter-clockwise).
double mapGenFootprintArea(const std::vector<MapGenPoint>& points);
// The encounter and objective spots of the def's tree.
void mapGenFindSpots(MapGenPiece* piece, const GroupDef* def);
// Collision triangles of every model of the def's tree (which gives the models' portals).
void mapGenBuildCtris(const GroupDef* def);
// The portals of the def's models, in model order (children's without their matrices): the
// number found.
int mapGenCollectPortals(MapGenPiece* piece, const GroupDef* def);
// The area of the piece of the def's name, else the sum of its children's.
double mapGenDefArea(const GroupDef* def);
// Measures a piece from its definition (footprint, area, spots, portals); false when the
// footprint has no points.
bool mapGenMeasurePiece(MapGenPiece* piece, const GroupDef* def);

// ---- Placement

MapGenPlacedPiece* mapGenPlacePiece(MapGenSet* set, const MapGenRule* rule, MapGenBudget budget,
                                    MapGenPlacedPiece* parent, int portal);
MapGenPiece* mapGenRandomPiece(MapGenSet* set, int minPortals, int maxPortals, int type);
MapGenPiece* mapGenRandomElevator(bool up, int floor, MapGenSet* set);
// Whether an elevator name carries the code: its first occurrence (any case) is the name's
// last two characters.
bool mapGenElevatorCodeMatches(const char* name, const char* code);
void mapGenConnect(MapGenPlacedPiece* child, MapGenPlacedPiece* parent);
// A coordinate rounded to the whole number, then to the nearest multiple of 16 (8 goes up).
float mapGenSnapCoord(float value);
bool mapGenPiecesOverlap(const MapGenPlacedPiece* a, const MapGenPlacedPiece* b);
bool mapGenCheckOverlaps();   // true: no overlap in the current map
MapGenPlacedPiece* mapGenNthPiece(MapGenPlacedPiece* root, int* n);
void mapGenFreeTree(MapGenPlacedPiece* piece);
void mapGenNumberPieces(MapGenPlacedPiece* root);

// ---- Making and writing maps

MapGenPlacedPiece* mapGenMakeMap(const char* ruleName);
void mapGenComputeExtents();
// Writes the current map (number: its seed); false when nothing was written.
bool mapGenWriteMap(const MapGenRule* rule, int number);
// The map file's text for the current map.
std::string mapGenMapText(const MapGenRule* rule);
// The file name mapGenWriteMap uses.
std::string mapGenMapPath(const MapGenRule* rule, int number);

// Frees everything and returns the state to its start.
void mapGenResetForTests();
