// Map regions, marker pairs and the zone map's picture scale.
#include "world/minimap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

MapRegion g_regions[kMapRegionMax];
int g_regionCount = 0;
MapMarker g_markers[kMapRegionMax];
int g_markerCount = 0;
MapExtents g_extents{};

void spanBoth(const Vec3 aMin, const Vec3 aMax, const Vec3 bMin, const Vec3 bMax, Vec3 outMin, Vec3 outMax) {
    for (int i = 0; i < 3; ++i) {
        outMin[i] = std::min(aMin[i], bMin[i]);
        outMax[i] = std::max(aMax[i], bMax[i]);
    }
}

void clearRegion(MapRegion* r) {
    free(r->pictureName);
    *r = MapRegion{};
}

}  // namespace

void mapExtentsComputeScale(MapExtents* e) {
    e->width = static_cast<int32_t>(e->max[0] - e->min[0]);
    e->height = static_cast<int32_t>(e->max[2] - e->min[2]);
    if (e->width == 0 || e->height == 0) {
        e->scale = 1;
    } else {
        e->scale = std::min(kMapPictureSize / static_cast<float>(e->width),
                            kMapPictureSize / static_cast<float>(e->height));
    }
    e->offset[0] = e->scale * -(static_cast<float>(e->width) / 2) + kMapPictureCentre;
    e->offset[1] = e->scale * -(static_cast<float>(e->height) / 2) + kMapPictureCentre;
}

bool mapRegionAdd(const Vec3 min, const Vec3 max, int group, const char* pictureName) {
    if (g_regionCount >= kMapRegionMax) return false;
    MapRegion* r = &g_regions[g_regionCount++];
    clearRegion(r);
    copyVec3(r->min, min);
    copyVec3(r->max, max);
    r->group = group;
    r->pictureName = pictureName ? strdup(pictureName) : nullptr;
    return true;
}

void mapRegionsMerge() {
    for (int i = 0; i < g_regionCount; ++i) {
        for (int j = g_regionCount - 1; j > i; --j) {
            if (g_regions[j].group != g_regions[i].group) continue;
            spanBoth(g_regions[i].min, g_regions[i].max, g_regions[j].min, g_regions[j].max, g_regions[i].min,
                     g_regions[i].max);
            if (!g_regions[i].pictureName && g_regions[j].pictureName) {
                g_regions[i].pictureName = g_regions[j].pictureName;
                g_regions[j].pictureName = nullptr;
            }
            clearRegion(&g_regions[j]);
            // Keep the table dense: the last region moves into the freed slot.
            if (j != g_regionCount - 1) {
                g_regions[j] = g_regions[g_regionCount - 1];
                g_regions[g_regionCount - 1] = MapRegion{};
            }
            --g_regionCount;
        }
    }
}

void mapExtentsFromRegions() {
    MapExtents& e = g_extents;
    for (int i = 0; i < 3; ++i) {
        e.min[i] = kMapUnionStart;
        e.max[i] = -kMapUnionStart;
    }
    for (int r = 0; r < g_regionCount; ++r)
        spanBoth(e.min, e.max, g_regions[r].min, g_regions[r].max, e.min, e.max);
    e.kind = kMapExtentsFromMarkers;
    mapExtentsComputeScale(&e);
}

bool mapMarkerAdd(const Mat4 mat, int group) {
    if (g_markerCount >= kMapRegionMax) return false;
    MapMarker* m = &g_markers[g_markerCount++];
    std::memcpy(m->mat, mat, sizeof(Mat4));
    m->group = group;
    return true;
}

int mapMarkersToRegions() {
    int made = 0;
    bool used[kMapRegionMax] = {};
    for (int i = 0; i < g_markerCount; ++i) {
        if (used[i]) continue;
        for (int j = i + 1; j < g_markerCount; ++j) {
            if (used[j] || g_markers[j].group != g_markers[i].group) continue;
            used[i] = used[j] = true;
            Vec3 min, max;
            spanBoth(g_markers[i].mat[3], g_markers[i].mat[3], g_markers[j].mat[3], g_markers[j].mat[3], min, max);
            if (mapRegionAdd(min, max, g_markers[i].group, nullptr)) ++made;
            break;
        }
    }
    return made;
}

void mapRegionsClear() {
    for (MapRegion& r : g_regions) clearRegion(&r);
    g_regionCount = 0;
}

void mapMarkersClear() { g_markerCount = 0; }

bool mapFindRegion(const Vec3 p, bool testHeight) {
    for (int i = g_regionCount - 1; i >= 0; --i) {
        const MapRegion& r = g_regions[i];
        if (p[0] < r.min[0] || p[0] > r.max[0] || p[2] < r.min[2] || p[2] > r.max[2]) continue;
        if (testHeight && (p[1] < r.min[1] || p[1] > r.max[1])) continue;
        copyVec3(g_extents.min, r.min);
        copyVec3(g_extents.max, r.max);
        mapExtentsComputeScale(&g_extents);
        return true;
    }
    return false;
}

MapRegion* mapRegions() { return g_regions; }
int mapRegionCount() { return g_regionCount; }
MapExtents* mapCurrentExtents() { return &g_extents; }
MapMarker* mapMarkers() { return g_markers; }
int mapMarkerCount() { return g_markerCount; }
