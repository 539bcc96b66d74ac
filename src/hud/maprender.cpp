// The zone map's section, base, raid, mission-map and test-marker drawings.

#include "hud/maprender.h"
#include "core/standin.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "anim/model.h"
#include "core/language/msgstore.h"
#include "graphics/atlas.h"
#include "hud/zonemap.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uiclipper.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/minimap.h"
#include "world/worldreceive.h"

namespace {

// Draws the parts of the zone map that are built from data instead of a finished picture.
// Sections, bases and test markers turn world x and z into screen positions through the shared
// view of automapView(); mission maps use the pixel area their caller gives and do not read the
// view. automapRenderImage puts a section's bounds into that view for a moment, reuses the section
// and marker drawings, and then restores it. Base and area data come from g_hooks, so those
// drawings need mapRenderSetHooks to have run first.
constexpr uint32_t kGreen = 0x00ff00ffu, kBlue = 0x5050ffffu, kRed = 0xff0000ffu, kWhite = 0xffffffffu;
constexpr uint32_t kBaseBack = 0x111111ffu, kRaidBack = 0x333333ffu;
constexpr uint32_t kRaidColours[] = {0x44ccffffu, 0xff4444ffu, 0x999999ffu};
constexpr float kSectionOverlap = 1.02f;  // hides the seams between neighbouring sections
constexpr float kMissionImageMargin = 1.05f;

MapRenderHooks g_hooks;

bool textured(const AtlasTex* t) { return t && t != uiArtWhite(); }

// Kinds 1 to 3 show everything; the others only what lies in the view's box.
bool inViewBounds(const AutomapView& v, float x, float z) {
    if (v.mapKind >= 1 && v.mapKind <= 3) return true;
    return x >= v.boundsMin[0] && x <= v.boundsMax[0] && z >= v.boundsMin[2] && z <= v.boundsMax[2];
}

// The turn in the x-z plane, read from the matrix's first row. acos only yields 0 to pi, so the
// sign of m[0][2] chooses the direction. The clamp keeps a rounded value just above 1 from turning
// into NaN.
float facing(const Mat4 m) {
    const float a = std::acos(std::clamp(m[0][0], -1.0f, 1.0f));
    return m[0][2] > 0 ? -a : a;
}

void sprite(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t rgba, float angle, int additive) {
    display_sprite_ex(tex, nullptr, x, y, z, xs, ys, rgba, rgba, rgba, rgba, 0, 0, 1, 1, angle, additive,
                      clipperGetCurrent(), 1, 0, 0);
}

void printGlyph(float x, float y, float z, float scale, uint32_t colour, const char* glyph) {
    uiTextPrint(kUiFontDefault, x, y, z, scale, scale, kUiPrintCentre, colour, colour, glyph);
}

// Green for bit 0; bit 1 blue (alternative colours) or red; else white.
uint32_t markerTint(bool first, bool second, bool alt) {
    if (first) return kGreen;
    if (second) return alt ? kBlue : kRed;
    return kWhite;
}

// The map's own picture: "map_" and the map file's name up to its first ".".
std::string mapFileImage() {
    const char* file = worldMapState().mapFile;
    const char* slash = std::strrchr(file, '/');
    std::string name = slash ? slash + 1 : file;
    // "maps/City_01.txt" gives "map_City_01". Without a dot find returns npos and substr keeps the
    // whole name.
    return "map_" + name.substr(0, name.find('.'));
}

// A line of the default texture one unit wide.
void line(float x, float y, float w, float h, float z, uint32_t colour) { drawWhiteRect(x, y, z, w, h, colour, false); }

struct BlockGeometry {
    const AutomapView* v;
    float b;        // block size
    float ox, oz;   // the room's corner with the base's origin
};

// Gives the block's left edge on the screen: because of the mirroring that is its far side in
// world x, hence the extra - b. With offset 0, zoom 2, a world width of 100, blocks of 10 and a
// room at the view's corner, column 0 starts at 2 * (100 - 0 - 10) = 180 and column 1 at 160.
void blockCorner(const BlockGeometry& g, int c, int r, float* x, float* y) {
    const AutomapView& v = *g.v;
    *x = float(v.offsetX) + v.zoom * (float(v.worldWidth) - (float(c) * g.b + g.ox - v.boundsMin[0]) - g.b);
    *y = float(v.offsetY) + v.zoom * (float(r) * g.b + g.oz - v.boundsMin[2]);
}

// The negated comparison makes equal heights empty, and a NaN too. There is no range check here,
// so the caller must pass a column and row inside the grid.
bool blockEmpty(const MapBaseRoom& room, int c, int r) {
    const float* cell = room.blocks + 2 * (size_t(r) * size_t(room.width) + size_t(c));
    return !(cell[0] < cell[1]);
}

bool isDoorway(const MapBaseRoom& room, int c, int r) {
    for (int i = 0; i < room.doorwayCount; ++i)
        if (room.doorways[2 * i] == c && room.doorways[2 * i + 1] == r) return true;
    return false;
}

// The empty colour has to match the background, because gaps are painted over the room's rectangle
// and not left out of it.
struct RoomColours {
    uint32_t room, empty, doorway, doorEdge;
};

void drawRoom(const AutomapView& v, const MapBaseRoom& room, float b, float originX, float originZ, float z,
              const RoomColours& colours) {
    if (room.width <= 0 || room.depth <= 0 || !room.blocks) return;
    const BlockGeometry g{&v, b, room.x + originX, room.z + originZ};
    const float size = b * v.zoom;
    float x = 0, y = 0;
    // The last column is the leftmost on the mirrored map, so its corner is also the corner of the
    // whole room's rectangle.
    blockCorner(g, room.width - 1, 0, &x, &y);
    drawWhiteRect(x, y, z, size * float(room.width), size * float(room.depth), colours.room, false);
    for (int r = 0; r < room.depth; ++r)
        for (int c = 0; c < room.width; ++c) {
            blockCorner(g, c, r, &x, &y);
            // An empty block covers the room colour one depth step up and draws no walls; the
            // filled block beside it draws the wall between them.
            if (blockEmpty(room, c, r)) {
                drawWhiteRect(x, y, z + 1, size, size, colours.empty, false);
                continue;
            }
            // Column c + 1 lies to the left on the map: x runs from right to left.
            if (baseMapCellOpen(room, c + 1, r)) line(x, y, 1, size, z + 2, kWhite);
            if (baseMapCellOpen(room, c - 1, r)) line(x + size - 1, y, 1, size, z + 2, kWhite);
            if (baseMapCellOpen(room, c, r - 1)) line(x, y, size, 1, z + 2, kWhite);
            if (baseMapCellOpen(room, c, r + 1)) line(x, y + size - 1, size, 1, z + 2, kWhite);
        }
    // Doorways need their own loop because they may lie beside the grid, where the loop above does
    // not reach. blockCorner accepts such columns: -1 lands just right of column 0.
    for (int i = 0; i < room.doorwayCount; ++i) {
        const int c = room.doorways[2 * i], r = room.doorways[2 * i + 1];
        blockCorner(g, c, r, &x, &y);
        drawWhiteRect(x, y, z + 1, size, size, colours.doorway, false);
        // A door past the east or west side opens sideways: its edges run up and down.
        if (c < 0 || c >= room.width) {
            line(x, y, 1, size, z + 3, colours.doorEdge);
            line(x + size - 1, y, 1, size, z + 3, colours.doorEdge);
        } else {
            line(x, y, size, 1, z + 3, colours.doorEdge);
            line(x, y + size - 1, size, 1, z + 3, colours.doorEdge);
        }
    }
}

void drawBaseBackground(const AutomapView& v, float z, uint32_t back) {
    drawWhiteRect(float(v.offsetX), float(v.offsetY), z, float(v.worldWidth) * v.zoom, float(v.worldDepth) * v.zoom,
                  back, false);
    const float x = float(v.offsetX) + 8 * v.zoom, y = float(v.offsetY) + 8 * v.zoom;
    const CBox border{x, y, x + float(v.worldWidth - 17) * v.zoom, y + float(v.worldDepth - 16) * v.zoom};
    drawBoxSides(&border, kWhite, int(z + 1), true, true, true, true);
}

}  // namespace

// The set is copied, so the caller's struct need not live on. Each call replaces every member; to
// change one, start from a copy of mapRenderHooks().
void mapRenderSetHooks(const MapRenderHooks& hooks) { g_hooks = hooks; }
const MapRenderHooks& mapRenderHooks() { return g_hooks; }

uint32_t mapMarkerColour(int code) {
    switch (code) {
        case 1: return kGreen;
        case 2: return kBlue;
        case 3: return kRed;
        default: return kWhite;
    }
}

// k = 3 gives the first colour again and k = 4 the second. A negative k is taken as 0, since %
// would otherwise give a negative index.
uint32_t raidBaseColour(int k) { return kRaidColours[(k < 0 ? 0 : k) % 3]; }

// ---- Section textures

int automapDrawSectionDef(GroupDef* def, const Mat4 mat, void* user) {
    if (!def) return 0;
    const float z = user ? *static_cast<const float*>(user) : 0;
    const AutomapView& v = automapView();
    const char* textureName = groupDefFindPropertyValue(def, "MinimapTextureName");
    const char* model = def->model ? def->model->name : nullptr;
    // This case comes before the texture property and the view box test, so neither affects a map
    // model. Its children are not entered, even when the texture is not found.
    if (model && strncasecmp(model, "map_", 4) == 0) {
        // A map model: its texture, one texel a world unit, centred on the definition.
        AtlasTex* tex = uiArt(model);
        if (textured(tex)) {
            float sx = 0, sy = 0;
            automapWorldUnitsToScreen(v, mat[3][0], mat[3][2], &sx, &sy);
            sprite(tex, sx - float(tex->width) * v.zoom / 2, sy - float(tex->height) * v.zoom / 2, z, v.zoom, v.zoom,
                   kWhite, 0, 0);
        }
        return 0;
    }
    if (!textureName && !(def->contentFlags & kGroupContentVisTray)) {
        // Nothing is drawn for this definition; the result only decides whether the walk goes
        // deeper. Both flags must be set, or the whole branch is left out.
        const uint32_t enter = kGroupContentNeedsTracker | kGroupContentAmbientBelow;
        return (def->contentFlags & enter) == enter ? 1 : 0;
    }
    // Only this piece is skipped: returning 1 still enters the children, which may lie inside the
    // box when their parent does not.
    if (!inViewBounds(v, mat[3][0], mat[3][2])) return 1;
    std::string name;
    if (textureName) name = textureName;
    else if (def->name) name = def->name[0] == '_' ? def->name + 1 : def->name;
    AtlasTex* tex = uiArt(name.c_str());
    if (!textured(tex)) return 0;
    const float tw = float(tex->width), th = float(tex->height);
    // The sprite is 2 * tw units wide before the overlap, so taking tw from the mirrored position
    // centres it; th does the same for y.
    const float x = float(v.offsetX) + v.zoom * (float(v.worldWidth) - (mat[3][0] - v.boundsMin[0]) - tw);
    const float y = float(v.offsetY) + v.zoom * (mat[3][2] - v.boundsMin[2] - th);
    // One texel covers two world units; the 2 % overlap is taken evenly from both sides.
    const float scale = 2 * v.zoom * kSectionOverlap;
    // At zoom 1 a texture 128 texels wide covers 256 units and is drawn 261.12 wide, so it starts
    // 2.56 further left.
    sprite(tex, x - 2 * tw * v.zoom * 0.01f, y - 2 * th * v.zoom * 0.01f, z, scale, scale, kWhite, facing(mat), 0);
    return 0;
}

void automapDrawSections(float z) {
    if (GroupInfo* info = groupInfo()) groupTreeTraverseDefs(info, &automapDrawSectionDef, &z);
}

// ---- Test markers

void automapDrawSpawnMarkers(int selector, bool alt, float z) {
    const AutomapView& v = automapView();
    if ((selector == 0 || selector == 1) && VTR_HOOK_INSTALLED(g_hooks, areaCount) && VTR_HOOK_INSTALLED(g_hooks, area)) {
        const int areas = g_hooks.areaCount();
        for (int a = 0; a < areas; ++a) {
            const MissionArea* area = g_hooks.area(a);
            if (!area || !area->points) continue;
            const uint32_t tint = markerTint(area->flags & kMissionAreaFlagGreen, area->flags & kMissionAreaFlagSecond,
                                             alt);
            for (int i = 0; i < area->pointCount; ++i) {
                const MissionAreaPoint& p = area->points[i];
                if (!inViewBounds(v, p.pos[0], p.pos[2])) continue;
                float x = 0, y = 0;
                automapWorldUnitsToScreen(v, p.pos[0], p.pos[2], &x, &y);
                if (p.glyph == 1) printGlyph(x, y, z, v.zoom, tint, "\xE2\x96\xB6");
                else if (p.glyph == 2) printGlyph(x, y, z, v.zoom * 0.5f, tint, "\xE2\x96\xBC");
            }
        }
    }
    if (selector == 0 || selector == 2) {
        EncounterMarker** groups = mapEncounters();
        for (int i = 0; i < mapEncounterCount(); ++i) {
            const EncounterMarker* g = groups[i];
            if (!g || !inViewBounds(v, g->mat[3][0], g->mat[3][2])) continue;
            float x = 0, y = 0;
            automapWorldUnitsToScreen(v, g->mat[3][0], g->mat[3][2], &x, &y);
            const uint32_t tint = markerTint(g->flags[0] & 1, g->flags[1] & 1, alt);
            // The kind is compared as a whole and not bit by bit: a group with exactly both bits
            // gets its own, larger mark, and a kind matching none of the three draws nothing.
            if (g->kind == kEncounterMission) printGlyph(x, y, z + 1, 2 * v.zoom, tint, "X");
            else if (g->kind == kEncounterAround) printGlyph(x, y, z + 1, 2 * v.zoom, tint, "O");
            else if (g->kind == (kEncounterMission | kEncounterAround))
                printGlyph(x, y, z + 1, 2 * v.zoom * 1.7f, tint, "\xE2\x97\x8F");
        }
    }
}

// ---- A section into a pixel area

void automapRenderImage(int pixelHeight, int pixelWidth, int section, int selector) {
    if (section < 0 || section >= mapRegionCount() || pixelHeight <= 0 || pixelWidth <= 0) return;
    // A reference to the shared view itself, so the drawings called below see the section's values
    // when they ask automapView().
    AutomapView& v = automapView();
    // The map window's own view comes back afterwards: a picture must not move the player's map.
    const AutomapView saved = v;
    const MapRegion& r = mapRegions()[section];
    copyVec3(v.boundsMin, r.min);
    copyVec3(v.boundsMax, r.max);
    v.worldWidth = int(r.max[0] - r.min[0]);
    v.worldDepth = int(r.max[2] - r.min[2]);
    const float h = float(pixelHeight), w = float(pixelWidth);
    if (v.worldWidth > 0 && v.worldDepth > 0) {
        // The smaller ratio makes the whole section fit. A section of 1024 x 1024 in an area 512
        // wide and 256 high gets min(0.25, 0.5) = 0.25, with offsetX 128 and offsetY 0.
        v.zoom = std::min(h / float(v.worldDepth), w / float(v.worldWidth));
        v.offsetX = int(w / 2 - v.zoom * float(v.worldWidth) / 2);
        v.offsetY = int(h / 2 - v.zoom * float(v.worldDepth) / 2);
        clipperPush(nullptr);
        if (selector != kNoSpawnSelector) {
            drawWhiteRect(0, 0, 0, w, h, kRed, true);
            automapDrawSpawnMarkers(selector, true, 1);
        } else if (v.mapKind != kMapKindSections && v.mapKind != kMapKindBase) {
            // The picture is stretched to the area on each axis separately and uses neither the
            // zoom nor the offsets set above. mapKind is still that of the player's current map.
            AtlasTex* tex = uiArt(mapFileImage().c_str());
            if (tex && tex->width > 0 && tex->height > 0)
                displaySpriteUnscaledClipped(tex, 0, 0, 0, w / float(tex->width), h / float(tex->height), kWhite);
        } else {
            automapDrawSections(0);
        }
        clipperPop();
    }
    // Stands outside the size test because the bounds have been overwritten even when the section
    // turns out to have no size.
    v = saved;
}

// ---- Bases and raids

bool baseMapCellOpen(const MapBaseRoom& room, int column, int row) {
    // Serves drawRoom as its wall test: true means a line on that side. Doorways are looked up
    // only beyond the grid, so one listed for a block inside has no effect on the answer.
    if (column >= 0 && row >= 0 && column < room.width && row < room.depth) return blockEmpty(room, column, row);
    return !isDoorway(room, column, row);
}

namespace {

// The map's bases on their background; false (only the background) outside a base.
bool basesOnBackground(float z, uint32_t back, const MapBase** bases, int* count, float* blockSize) {
    drawBaseBackground(automapView(), z, back);
    *bases = nullptr;
    *count = 0;
    *blockSize = 0;
    // The outputs are cleared first, so a hook that returns true without filling them still counts
    // as no base. After true, callers may rely on at least one base and a positive block size.
    return VTR_CALL_HOOK(g_hooks, bases, bases, count, blockSize) && *bases && *count > 0 && *blockSize > 0;
}

}  // namespace

void baseMapDraw(float z) {
    const MapBase* bases = nullptr;
    int count = 0;
    float b = 0;
    if (!basesOnBackground(z, kBaseBack, &bases, &count, &b)) return;
    const RoomColours colours{0xffffff88u, kBaseBack, 0xffffff33u, 0xffffff88u};
    for (int i = bases[0].roomCount - 1; i >= 0; --i) drawRoom(automapView(), bases[0].rooms[i], b, 0, 0, z + 1, colours);
}

void raidMapDraw(float z) {
    const MapBase* bases = nullptr;
    int count = 0;
    float b = 0;
    if (!basesOnBackground(z, kRaidBack, &bases, &count, &b)) return;
    for (int k = 0; k < count; ++k) {
        const uint32_t colour = raidBaseColour(k);
        const RoomColours colours{colour, kRaidBack, colour, kWhite};
        for (int i = bases[k].roomCount - 1; i >= 0; --i)
            drawRoom(automapView(), bases[k].rooms[i], b, bases[k].originX, bases[k].originZ, z + 1, colours);
    }
}

// ---- Mission maps

void missionMapDrawSelected(const MissionMap* map, float x, float y, float z, float scale, float width,
                            float height) {
    if (!map) return;
    for (int i = 0; i < map->floorCount; ++i) {
        const MissionMapFloor* a = map->overlaysA && i < map->overlayACount ? &map->overlaysA[i] : nullptr;
        const MissionMapFloor* b = map->overlaysB && i < map->overlayBCount ? &map->overlaysB[i] : nullptr;
        // missionMapDrawFloor takes width and height before scale, while this function takes scale
        // first. All are floats, so a mix-up would compile without a complaint.
        missionMapDrawFloor(&map->floors[i], a, b, x, y, z, width, height, scale);
    }
}

void missionMapDrawFloor(const MissionMapFloor* floor, const MissionMapFloor* overlayA,
                         const MissionMapFloor* overlayB, float x, float y, float z, float width, float height,
                         float scale) {
    if (!floor) return;
    AtlasTex* base = nullptr;
    // The first image that is not text, is named map_ and has a texture becomes the base. Both
    // overlays get the same one, so they are laid out on the floor's picture.
    for (int i = 0; i < floor->imageCount && !base; ++i) {
        const MissionMapImage& image = floor->images[i];
        if (!image.text && image.name && strncasecmp(image.name, "map_", 4) == 0) {
            AtlasTex* tex = uiArt(image.name);
            if (textured(tex)) base = tex;
        }
    }
    missionMapDrawImages(floor, base, x, y, z, width, height, scale, 1);
    if (overlayA) missionMapDrawImages(overlayA, base, x, y, z, width, height, scale, 1);
    if (overlayB) missionMapDrawImages(overlayB, base, x, y, z, width, height, scale, 1);
}

void missionMapDrawImages(const MissionMapFloor* floor, AtlasTex* base, float x, float y, float z, float width,
                          float height, float scale, float textScale) {
    if (!floor || !floor->images) return;
    for (int i = 0; i < floor->imageCount; ++i) {
        const MissionMapImage& image = floor->images[i];
        if (!image.name || !image.placements) continue;
        AtlasTex* own = image.text ? nullptr : uiArt(image.name);
        // Text needs no texture and goes on regardless. A picture is dropped only when there is
        // neither a base nor a texture of its own; with a base, its placements draw the base
        // texture instead.
        if (!image.text && !base && !textured(own)) continue;
        AtlasTex* tex = base ? base : own;
        for (int j = 0; j < image.placementCount; ++j) {
            const MissionMapPlacement& pl = image.placements[j];
            float px = pl.x * scale, py = pl.y * scale;
            float spriteScaleX = 1, spriteScaleY = 1;
            if (!base) {
                // The first value that is not zero wins. With factor 0, image width 0, floor width
                // 2 and scale 0.5 the sprite scale is 2 * 0.5 * 1.05 = 1.05.
                const float fx = pl.widthFactor ? pl.widthFactor : image.width ? float(image.width) : float(floor->width);
                const float fy =
                    pl.heightFactor ? pl.heightFactor : image.height ? float(image.height) : float(floor->height);
                spriteScaleX = fx * scale * kMissionImageMargin;
                spriteScaleY = fy * scale * kMissionImageMargin;
                if (!image.text && tex) {
                    px -= float(tex->width) * spriteScaleX / 2;
                    py -= float(tex->height) * spriteScaleY / 2;
                }
            } else if (base->width > 0 && base->height > 0) {
                // The base keeps its proportions and a margin: 200 x 200 texels in an area of 420
                // x 210 give min(420 / 210, 210 / 210) = 1. The centring below then adds 110 to px
                // and 5 to py. Text positions are divided by the margin so that they shrink with
                // the picture.
                const float s = std::min(width / (float(base->width) * kMissionImageMargin),
                                         height / (float(base->height) * kMissionImageMargin));
                spriteScaleX = spriteScaleY = s;
                if (image.text) {
                    px /= kMissionImageMargin;
                    py /= kMissionImageMargin;
                }
                px += (width - float(base->width) * s) / 2;
                py += (height - float(base->height) * s) / 2;
            }
            if (image.text) {
                // The name is a message key; its text is shown as it stands.
                const char* shown = localizedFindMessage(image.name);
                uiTextPrint(kUiFontDefault, x + px, y + py, z + pl.depth, spriteScaleX * textScale,
                            spriteScaleY * textScale, kUiPrintCentre, mapMarkerColour(pl.colours[0]),
                            mapMarkerColour(pl.colours[1]), shown ? shown : image.name);
            } else if (tex) {
                sprite(tex, x + px, y + py, z + pl.depth, spriteScaleX * textScale, spriteScaleY * textScale, kWhite,
                       pl.rotation, int(pl.flags & 1));
            }
        }
    }
}

void mapRenderResetForTests() { g_hooks = MapRenderHooks{}; }
