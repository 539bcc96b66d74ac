// Mission-map generator: the piece sets, rules and the pieces file (bodies follow).
#include "devtools/mapgen.h"

MapGenState& mapGenState() {
    static MapGenState s;
    return s;
}
MapGenEnvironment& mapGenEnvironment() {
    static MapGenEnvironment e;
    return e;
}
std::string mapGenDataFolder() { return {}; }
void mapGenSetDataFolder(const char*) {}
std::string mapGenDataPath(const char*) { return {}; }
bool mapGenNameIsSafe(const char*) { return false; }
bool mapGenLoadDefs() { return false; }
void mapGenParseDefs(const char*) {}
bool mapGenLoadRules() { return false; }
void mapGenParseRules(const char*) {}
void mapGenBuildSetsFromLibrary() {}
bool mapGenClassifyPath(const char*, MapGenPathInfo*) { return false; }
void mapGenParsePieces(const char*) {}
std::string mapGenPiecesText() { return {}; }
bool mapGenWritePieces() { return false; }
int mapGenProcessPieces() { return 0; }
void mapGenMakePending(const char*) {}
MapGenSet* mapGenFindSet(const char*) { return nullptr; }
MapGenRule* mapGenFindRule(const char*) { return nullptr; }
MapGenPiece* mapGenFindPiece(MapGenSet*, const char*) { return nullptr; }
void mapGenFreeSets() {}
void mapGenFreeRules() {}
void mapGenCollectPoints(const GroupDef*, const Mat4, std::vector<MapGenPoint>*) {}
std::vector<MapGenPoint> mapGenBoundingBox(const std::vector<MapGenPoint>&) { return {}; }
std::vector<MapGenPoint> mapGenConvexHull(const std::vector<MapGenPoint>&) { return {}; }
double mapGenFootprintArea(const std::vector<MapGenPoint>&) { return 0; }
void mapGenFindSpots(MapGenPiece*, const GroupDef*) {}
void mapGenBuildCtris(const GroupDef*) {}
int mapGenCollectPortals(MapGenPiece*, const GroupDef*) { return 0; }
double mapGenDefArea(const GroupDef*) { return 0; }
bool mapGenMeasurePiece(MapGenPiece*, const GroupDef*) { return false; }
MapGenPlacedPiece* mapGenPlacePiece(MapGenSet*, const MapGenRule*, MapGenBudget, MapGenPlacedPiece*, int) { return nullptr; }
MapGenPiece* mapGenRandomPiece(MapGenSet*, int, int, int) { return nullptr; }
MapGenPiece* mapGenRandomElevator(bool, int, MapGenSet*) { return nullptr; }
bool mapGenElevatorCodeMatches(const char*, const char*) { return false; }
void mapGenConnect(MapGenPlacedPiece*, MapGenPlacedPiece*) {}
float mapGenSnapCoord(float v) { return v; }
bool mapGenPiecesOverlap(const MapGenPlacedPiece*, const MapGenPlacedPiece*) { return false; }
bool mapGenCheckOverlaps() { return true; }
MapGenPlacedPiece* mapGenNthPiece(MapGenPlacedPiece*, int*) { return nullptr; }
void mapGenFreeTree(MapGenPlacedPiece*) {}
void mapGenNumberPieces(MapGenPlacedPiece*) {}
MapGenPlacedPiece* mapGenMakeMap(const char*) { return nullptr; }
void mapGenComputeExtents() {}
bool mapGenWriteMap(const MapGenRule*, int) { return false; }
std::string mapGenMapText(const MapGenRule*) { return {}; }
std::string mapGenMapPath(const MapGenRule*, int) { return {}; }
void mapGenResetForTests() {}
