// The fog of war over the zone map and the visited-map files.

#include "hud/mapfog.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/cmdgamevars.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "hud/zonemap.h"
#include "net/packet.h"
#include "platform/fs.h"
#include "protocol/clientcomm.h"
#include "protocol/groups.h"
#include "protocol/mapcmds.h"
#include "protocol/scenecmds.h"
#include "renderer/texgen.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"
#include "ui/sprite.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "world/worldreceive.h"

// Tracks which cells of the current map the player has seen and draws the unseen ones as fog.
// Setting up the grid comes first; a grid of width 0 means there is no fog, and most functions
// then return early. Seen cells come from stored or received records and from the positions of the
// player and teammates, and all end as bits in one static state. Changed rows are marked, turned
// into texels and uploaded. Outdoors, new cells also go into the map's visited record, which is
// queued and written to disk at intervals; on mission maps they are sent to the server instead.
const ParseTableRow ParseVisitedMap[] = {
    {"DbId", TOK_INT, offsetof(VisitedMap, playerDbId), 0, nullptr, 0},
    {"MapId", TOK_INT, offsetof(VisitedMap, mapId), 0, nullptr, 0},
    {"OpaqueFog", TOK_INT, offsetof(VisitedMap, flag), 0, nullptr, 0},
    {"VisitedCells", TOK_INT | FIXED_ARRAY, offsetof(VisitedMap, bits), kVisitedMapWords, nullptr, 0},
    {},
};

namespace {

constexpr uint32_t kGlRgba = 0x1908;
constexpr double kSaveIntervalSeconds = 1.0;
// A server can list this many maps for a character; files past it are not written.
constexpr int kVisitedFilesMax = 1024;

double steadySeconds() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed. Its starting point is
    // arbitrary, so only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct FogState {
    FogGrid grid{};
    std::vector<uint8_t> bits;  // one bit per cell, row-major
    // Four bytes per texel, sized by the texture and not by the grid. Empty means not built yet,
    // which is what the drawing code tests.
    std::vector<uint8_t> pixels;
    BasicTexture* texture = nullptr;
    AtlasTex* atlas = nullptr;
    // Equal ends mean that nothing is waiting.
    int dirtyFrom = 0, dirtyTo = 0;  // texture rows [from, to) to rewrite
    bool mission = false;
    int currentMapId = 0;            // the map of the last applied record
    bool folderScanned = false;
    bool folderKnown = false;
    std::string folder;
    // Holds ids instead of a record pointer: the record is looked up at write time, so the file
    // gets every cell added since it was queued.
    struct Pending {
        int player, map;
    };
    std::vector<Pending> pending;
    // Far enough in the past that the first queued record is due at once.
    double lastSave = -1e9;
    double (*clock)() = &steadySeconds;
};
FogState& fs() {
    static FogState s;
    return s;
}

int playerDbId() {
    const Entity* me = entOwnPlayer();
    return me ? me->dbId : 0;
}

// Index 13 is bit 5 of byte 1. There is no range check, so callers must keep the row and column
// inside the grid.
bool cellBit(int index) { return (fs().bits[size_t(index) >> 3] >> (index & 7)) & 1; }
void setCellBit(int index) { fs().bits[size_t(index) >> 3] |= uint8_t(1u << (index & 7)); }

// Keeps one span, not a list: marking rows 3 and 7 gives [3, 8), and the clean rows between are
// rewritten too.
void markRowDirty(int row) {
    FogState& s = fs();
    if (s.dirtyFrom == s.dirtyTo) {
        s.dirtyFrom = row;
        s.dirtyTo = row + 1;
    } else {
        s.dirtyFrom = std::min(s.dirtyFrom, row);
        s.dirtyTo = std::max(s.dirtyTo, row + 1);
    }
}

// The file layer reads "/x" as a path in the data folder; "//x" is the disk's.
std::string diskPath(const char* path) { return path[0] == '/' && path[1] != '/' ? std::string("/") + path : path; }

// For example 100 gives 128, and 1 or less gives 1. The grid limit keeps n small enough for the
// shift.
int smallestPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Clearing the texel buffer is what makes the next draw build a new buffer and texture for the
// current grid.
void freeTexture() {
    FogState& s = fs();
    if (s.texture) texGenFree(s.texture);
    s.texture = nullptr;
    s.atlas = nullptr;
    s.pixels.clear();
}

void saveRecordFile(const VisitedMap& record) {
    const std::string& folder = automapFogFolder();
    if (folder.empty()) return;
    char path[4096];
    // The folder already ends in a slash. Player 12 on map 5 gives Player12Map5.vm, so each pair
    // of ids has one file that is overwritten.
    std::snprintf(path, sizeof path, "%sPlayer%iMap%i.vm", folder.c_str(), record.playerDbId, record.mapId);
    automapFogWriteFile(record, path);
}

// The horizontal reach of a reveal: twice the cell size.
float reachSquared() {
    const float reach = 2 * fs().grid.cell;
    // Squared so that callers can compare squared distances without taking a root.
    return reach * reach;
}

void cellCentre(int row, int column, float* x, float* z) {
    // Columns run against x and rows run with z. With x and z from 0 to 100 and ten cells each
    // way, column 0 is centred at x = 95 and row 0 at z = 5.
    const FogGrid& g = fs().grid;
    *x = g.min[0] + (g.max[0] - g.min[0]) * (1 - (float(column) + 0.5f) / float(g.width));
    *z = g.min[2] + (g.max[2] - g.min[2]) * (float(row) + 0.5f) / float(g.height);
}

// The cell of a position; false when the grid has no extent.
bool cellOf(const Vec3 p, int* row, int* column) {
    const FogGrid& g = fs().grid;
    const float w = g.max[0] - g.min[0], d = g.max[2] - g.min[2];
    // Guards the divisions below. A NaN extent passes this test and is caught by the finite check.
    if (!(w != 0) || !(d != 0)) return false;
    const float c = std::floor((1 - (p[0] - g.min[0]) / w) * float(g.width));
    const float r = std::floor((p[2] - g.min[2]) / d * float(g.height));
    // Must come before the conversion to int, which is undefined for NaN or infinity. The clamp
    // then limits a far position to 16 cells outside the grid, beyond the few cells that callers
    // search around it, so it touches nothing.
    if (!std::isfinite(c) || !std::isfinite(r)) return false;
    *column = int(std::clamp(c, -16.0f, float(g.width) + 16));
    *row = int(std::clamp(r, -16.0f, float(g.height) + 16));
    return true;
}

}  // namespace

const FogGrid& automapFogGrid() { return fs().grid; }

// Cells outside the grid count as unrevealed, and with no grid that is every cell.
bool automapFogCellRevealed(int row, int column) {
    const FogGrid& g = fs().grid;
    if (row < 0 || column < 0 || row >= g.height || column >= g.width) return false;
    return cellBit(row * g.width + column);
}

// Discards all revealed cells and starts a new grid. Bounds that are not finite, or that need more
// than the largest grid, leave it without cells.
void automapFogInit(const Vec3 min, const Vec3 max, bool empty) {
    FogState& s = fs();
    s.mission = automapOnMissionMap();
    FogGrid& g = s.grid;
    g = FogGrid{};
    g.cell = s.mission ? kFogCellMission : kFogCellOutdoor;
    copyVec3(g.min, min);
    copyVec3(g.max, max);
    const float w = std::fabs(max[0] - min[0]) / g.cell, h = std::fabs(max[2] - min[2]) / g.cell;
    // The float tests come first because converting an oversized or NaN value to int is undefined.
    // The conversion drops a partial cell: an extent of 10.5 cells gets 10, each then slightly
    // wider than the nominal cell size, since positions are scaled by the full extent.
    if (!empty && std::isfinite(w) && std::isfinite(h) && w <= kFogGridMax && h <= kFogGridMax && int(w) <= kFogGridMax &&
        int(h) <= kFogGridMax) {
        g.width = int(w);
        g.height = int(h);
    }
    // If either side is zero both become zero, so testing the width alone is enough everywhere
    // else.
    if (g.width == 0 || g.height == 0) g.width = g.height = 0;
    g.texWidth = g.width ? smallestPowerOfTwo(g.width) : 0;
    g.texHeight = g.height ? smallestPowerOfTwo(g.height) : 0;
    // Rounds up with room to spare: 100 cells need 13 bytes and get 16.
    s.bits.assign((size_t(g.width) * size_t(g.height) + 31) / 8, 0);
    // The old texture was sized for the previous grid.
    freeTexture();
    s.dirtyFrom = 0;
    s.dirtyTo = g.height;
}

// Only adds cells and never hides one again, so several records can be applied on top of each
// other. A negative opaque value leaves the current setting as it is.
void automapFogApplyCells(int opaque, const uint32_t* bits, int bitCount) {
    automapSetupForMap();
    FogState& s = fs();
    const FogGrid& g = s.grid;
    if (g.width == 0) return;
    if (opaque >= 0) s.grid.opaque = opaque != 0;
    // On a mission map one bit stands for one cell; outdoors one bit stands for a square block of
    // cells.
    const int q = s.mission ? 1 : kFogBlockOutdoor;
    const int cols = g.width / q;
    // Bits past the last whole block are ignored. If the grid is narrower than one block, the
    // column count and this limit are both zero, so the division by the column count in the loop
    // is never reached.
    const int64_t limit = std::min<int64_t>(std::max(bitCount, 0), int64_t(cols) * (g.height / q));
    for (int64_t i = 0; i < limit; ++i) {
        if (!((bits[i >> 5] >> (i & 31)) & 1)) continue;
        // With ten blocks to a row, bit 23 is block row 2, block column 3.
        const int blockRow = int(i / cols), blockCol = int(i % cols);
        for (int r = blockRow * q; r < blockRow * q + q; ++r)
            for (int c = blockCol * q; c < blockCol * q + q; ++c) setCellBit(r * g.width + c);
    }
    s.dirtyFrom = 0;
    s.dirtyTo = g.height;
    automapFogUpdateTexture();
}

// Reveals the cells whose centres lie within reach of the position. With report set, each newly
// seen cell is also recorded or sent; without it the change stays in the local fog.
void automapFogReveal(const Vec3 p, bool report) {
    FogState& s = fs();
    const FogGrid& g = s.grid;
    if (g.width == 0) return;
    int row = 0, column = 0;
    if (!cellOf(p, &row, &column)) return;
    const AutomapView& view = automapView();
    bool changed = false;
    // The reach is two nominal cell sizes and real cells are no smaller, so this window holds
    // every cell that can qualify.
    for (int dr = -4; dr <= 3; ++dr) {
        for (int dc = -4; dc <= 3; ++dc) {
            const int r = row + dr, c = column + dc;
            if (r < 0 || c < 0 || r >= g.height || c >= g.width) continue;
            float x = 0, z = 0;
            cellCentre(r, c, &x, &z);
            const bool inView = x >= view.boundsMin[0] && x <= view.boundsMax[0] && z >= view.boundsMin[2] &&
                                z <= view.boundsMax[2];
            // Outdoors, cells outside the bounds of the current view stay hidden; a mission map
            // has no such limit.
            if (!inView && !s.mission) continue;
            const float ddx = p[0] - x, ddz = p[2] - z;
            if (ddx * ddx + ddz * ddz >= reachSquared()) continue;
            const int index = r * g.width + c;
            // Skipping known cells means that standing still causes no packets, saves or texture
            // work.
            if (cellBit(index)) continue;
            setCellBit(index);
            markRowDirty(r);
            changed = true;
            if (!report) continue;
            if (s.mission) {
                Packet* in = commInputPacket();
                if (in) {
                    pktSendBitsPack(in, 1, CLIENTINP_VISITED_MAP_CELL);
                    pktSendBitsPack(in, 8, uint32_t(index));
                }
            } else if (VisitedMap* record = visitedMapFind(playerDbId(), s.currentMapId)) {
                // The record is coarser than the fog. In a grid ten blocks wide, a cell in block
                // row 2, column 3 sets bit 23, and the whole block shows when the record is
                // applied later.
                const int bit = (r / kFogBlockOutdoor) * (g.width / kFogBlockOutdoor) + c / kFogBlockOutdoor;
                // A grid wider than 362 cells has more blocks than the record has bits.
                if (bit < kVisitedMapBits && !((record->bits[bit >> 5] >> (bit & 31)) & 1)) {
                    record->bits[bit >> 5] |= 1u << (bit & 31);
                    // Only queues the record; the write waits for the next flush.
                    automapFogSave(record);
                }
            }
        }
    }
    // One upload after the loop covers all the rows marked in it.
    if (changed) automapFogUpdateTexture();
}

// Uses the same window and reach as the reveal. A point whose own cell is still hidden therefore
// counts as revealed when the centre of a seen cell is near enough.
bool automapFogIsRevealed(const Vec3 p) {
    const FogGrid& g = fs().grid;
    if (g.width == 0) return false;
    int row = 0, column = 0;
    if (!cellOf(p, &row, &column)) return false;
    for (int dr = -4; dr <= 3; ++dr)
        for (int dc = -4; dc <= 3; ++dc) {
            const int r = row + dr, c = column + dc;
            if (r < 0 || c < 0 || r >= g.height || c >= g.width || !cellBit(r * g.width + c)) continue;
            float x = 0, z = 0;
            cellCentre(r, c, &x, &z);
            const float ddx = p[0] - x, ddz = p[2] - z;
            if (ddx * ddx + ddz * ddz < reachSquared()) return true;
        }
    return false;
}

void automapFogUpdate() {
    FogState& s = fs();
    const Entity* me = entOwnPlayer();
    if (me) {
        // Called every time but scans once. It waits for the player because files without a player
        // id are given the player's own.
        automapFogLoadFolder();
        automapFogReveal(me->mat[3], true);
        if (worldMapState().mapType != 0 && me->teamup)
            for (int i = 0; i < std::min(me->teamup->memberCount, kTeamMembersMax); ++i) {
                const int id = me->teamup->memberIds[i];
                // Empty ids, the player's own id and members not on this map are passed over.
                const Entity* e = id && id != me->dbId && me->teamup->memberOnMap[i] ? entFromDbId(id) : nullptr;
                // Teammates clear the fog on screen, but what they see is not put into the
                // player's record or sent.
                if (e) automapFogReveal(e->mat[3], false);
            }
    }
    // At most one flush per interval, however many cells are uncovered meanwhile.
    if (!s.pending.empty() && s.clock() - s.lastSave >= kSaveIntervalSeconds) automapFogFlush();
}

void automapFogUpdateTexture() {
    FogState& s = fs();
    const FogGrid& g = s.grid;
    // Without a texel buffer the marked rows are left as they are; building the buffer marks every
    // row anyway.
    if (s.pixels.empty() || g.width == 0 || s.dirtyFrom >= s.dirtyTo) return;
    const int from = std::max(s.dirtyFrom, 0), to = std::min(s.dirtyTo, g.height);
    for (int r = from; r < to; ++r) {
        // Rows are texWidth texels apart, not g.width; using the grid width would shear the image.
        uint8_t* texel = &s.pixels[size_t(r) * size_t(g.texWidth) * 4];
        for (int c = 0; c < g.width; ++c, texel += 4) {
            texel[0] = 255;
            texel[1] = 255;
            texel[2] = 0;
            // The colour is the same everywhere, and alpha alone decides: 0 where the cell is
            // revealed, 255 where fog remains.
            texel[3] = cellBit(r * g.width + c) ? 0 : 255;
        }
    }
    // Uploads just the changed rows at full texture width. Without a texture only the buffer is
    // kept up to date.
    if (s.texture && to > from)
        texGenSubImage(g.texWidth, to - from, s.texture, &s.pixels[size_t(from) * size_t(g.texWidth) * 4], 0, from,
                       kGlRgba);
    s.dirtyFrom = s.dirtyTo = 0;
}

const uint8_t* automapFogPixels() { return fs().pixels.empty() ? nullptr : fs().pixels.data(); }

namespace {

// The texel buffer (and, with a renderer, the texture) for the current grid.
void ensurePixels(bool withTexture) {
    FogState& s = fs();
    FogGrid& g = s.grid;
    // A filled buffer means the work is done, even if creating the texture failed; it is tried
    // again only after the grid is set up anew.
    if (g.width == 0 || !s.pixels.empty()) return;
    // Zero keeps the padding beyond the grid transparent.
    s.pixels.assign(size_t(g.texWidth) * size_t(g.texHeight) * 4, 0);
    if (withTexture) {
        s.texture = texGenNew("AutomapFog", g.texWidth, g.texHeight);
        if (s.texture) texGenUpdateRGBA(s.pixels.data(), s.texture);
    }
    s.dirtyFrom = 0;
    s.dirtyTo = g.height;
    automapFogUpdateTexture();
}

}  // namespace

void automapFogDraw(float baseScale, const char* mapImage, float z, bool sectionMode) {
    FogState& s = fs();
    if (g_gameVars.noMapFog) return;
    const FogGrid& g = s.grid;
    if (g.width == 0) return;
    ensurePixels(true);
    if (!s.texture) return;
    const AutomapView& v = automapView();
    // A grid 100 cells wide in a texture of 128 uses the share 0.78125, which keeps the padding
    // out of the sprite.
    const float uMax = float(g.width) / float(g.texWidth), vMax = float(g.height) / float(g.texHeight);
    float x = 0, y = 0, sx = 0, sy = 0;
    uint32_t alpha = 255;
    if (!mapImage) {
        sx = sy = g.cell * v.zoom;
        // Column 0 lies at the largest x, so the offset is measured from the maximum. If the grid
        // reaches 50 units past the view at zoom 2, the fog starts 100 to the left.
        x = float(v.offsetX) - (g.max[0] - v.boundsMax[0]) * v.zoom;
        y = float(v.offsetY) - (v.boundsMin[2] - g.min[2]) * v.zoom;
    } else {
        AtlasTex* image = uiArt(mapImage);
        const float iw = image ? float(image->width) : 0, ih = image ? float(image->height) : 0;
        const float fogW = g.max[0] - g.min[0], fogD = g.max[2] - g.min[2];
        // Also the fallback when a section's extents are zero, since the other branch divides by
        // them. Here the fog is stretched over the whole image.
        if (!sectionMode || fogW == 0 || fogD == 0 || v.worldWidth == 0 || v.worldDepth == 0) {
            x = float(v.offsetX);
            y = float(v.offsetY);
            sx = iw / float(g.width) * v.zoom * baseScale;
            sy = ih / float(g.height) * v.zoom * baseScale;
            // Unless the record asks for opaque fog, the map image shows faintly through it.
            alpha = g.opaque ? 255 : 0xc0;
        } else {
            // The image spans the world width and the fog only its own. An image 512 wide for 1000
            // units, with 50 cells over 500 units, gives 512 / (2 * 50) = 5.12 per cell before
            // zoom.
            sx = iw / ((float(v.worldWidth) / fogW) * float(g.width)) * v.zoom * baseScale;
            sy = ih / ((float(v.worldDepth) / fogD) * float(g.height)) * v.zoom * baseScale;
            x = float(v.offsetX) - sx * ((g.max[0] - v.boundsMax[0]) / fogW) * float(g.width);
            y = float(v.offsetY) - ((v.boundsMin[2] - g.min[2]) / float(v.worldDepth)) * ih * v.zoom * baseScale;
        }
    }
    // One texel per cell: the sprite covers the grid's part of the texture.
    const uint32_t tint = alpha;
    display_sprite_ex(nullptr, s.texture, x, y, z + 1, sx, sy, tint, tint, tint, tint, 0, 0, uMax, vMax, 0, 0,
                      nullptr, 1, 0, 0);
}

// ---- Visited-map files

const std::string& automapFogFolder() {
    FogState& s = fs();
    if (s.folderKnown) return s.folder;
    // Set before the work, so a failure is remembered as an empty folder and not tried again.
    // Callers take the empty string to mean that nothing is loaded or saved.
    s.folderKnown = true;
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) folder = std::string(data) + "/vtr/VisitedMaps";
    else if (const char* home = fsHomeDir(); home && *home) folder = std::string(home) + "/.local/share/vtr/VisitedMaps";
    if (folder.empty()) return s.folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The result of creating the folder is not used, because it is also false when the folder
    // already exists; this test decides. The folder is then limited to its owner.
    if (!std::filesystem::is_directory(folder, ec)) return s.folder;
    ::chmod(folder.c_str(), 0700);
    s.folder = folder + "/";
    return s.folder;
}

// True means that the file held a usable record, even if one already in memory was kept in its
// place.
bool automapFogLoadFile(const char* path) {
    const size_t n = std::strlen(path);
    // The length test keeps the suffix pointer from starting before the string.
    if (n < 3 || strcasecmp(path + n - 3, ".vm") != 0) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    VisitedMap record{};
    StructInitFields(sizeof record, &record, ParseVisitedMap);
    if (!ParserReadBinaryFile(nullptr, nullptr, diskPath(path).c_str(), ParseVisitedMap, &record, nullptr)) return false;
    if (record.playerDbId == 0) record.playerDbId = playerDbId();
    // Map id 0 names no map of its own, and saving refuses it as well.
    if (record.mapId == 0) return false;
    // A record the server sent this session is newer than any file.
    if (!visitedMapFind(record.playerDbId, record.mapId)) visitedMapAdd(record);
    return true;
}

void automapFogLoadFolder() {
    FogState& s = fs();
    if (s.folderScanned) return;
    s.folderScanned = true;
    const std::string& folder = automapFogFolder();
    if (folder.empty()) return;
    std::error_code ec;
    // Subfolders are searched too. The error-code forms do not throw on a file system error; the
    // walk simply ends at the first one.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) automapFogLoadFile(it->path().c_str());
}

bool automapFogWriteFile(const VisitedMap& record, const char* path) {
    // The bin writer replaces the file through a temporary beside it: a crash leaves the old or
    // the new file, never part of one.
    return ParserWriteBinaryFile(nullptr, diskPath(path).c_str(), ParseVisitedMap, &record, nullptr, 0);
}

void automapFogSave(const VisitedMap* record) {
    if (!record || record->mapId == 0) return;
    FogState& s = fs();
    // A record already waiting needs no second entry, as the flush writes its latest state.
    for (const FogState::Pending& p : s.pending)
        if (p.player == record->playerDbId && p.map == record->mapId) return;
    if (int(s.pending.size()) >= kVisitedFilesMax) return;
    s.pending.push_back({record->playerDbId, record->mapId});
}

void automapFogFlush() {
    FogState& s = fs();
    std::vector<FogState::Pending> pending;
    // Empties the queue before writing, so the loop runs over a list that no new save can change.
    pending.swap(s.pending);
    for (const FogState::Pending& p : pending)
        if (const VisitedMap* record = visitedMapFind(p.player, p.map)) saveRecordFile(*record);
    // Read after the writes, so slow writing does not shorten the pause before the next flush.
    s.lastSave = s.clock();
}

// The server's own cells for the current map (map id 0): shown over images fully opaque.
void automapFogApplyStatic(const uint32_t* words, int bits) { automapFogApplyCells(1, words, bits); }

void automapFogApplyRecord(const VisitedMap* record) {
    if (!record) return;
    // Set first so that later reveals are added to this map's record.
    fs().currentMapId = record->mapId;
    automapFogApplyCells(record->flag, record->bits, kVisitedMapBits);
}

void mapFogMarkRowsForTests(int from, int to) {
    for (int r = from; r < to; ++r) markRowDirty(r);
}

// A null function brings back the steady clock.
void mapFogSetClockForTests(double (*seconds)()) { fs().clock = seconds ? seconds : &steadySeconds; }

void mapFogResetForTests() {
    // Must come before the state is replaced, or the texture pointer would be lost without being
    // freed.
    freeTexture();
    FogState& s = fs();
    s = FogState{};
}
