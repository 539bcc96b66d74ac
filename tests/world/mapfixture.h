// What the map tests share: a scratch game folder with the map loader installed, a small object
// library on disk, and a text picture of the loaded world to compare two loads by.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "core/earray.h"
#include "core/estring.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/maploader.h"
#include "world/objlib.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace maptest {

// Gives the map tests a scratch folder as working directory, with the map loader installed and a
// one-model library on disk, so paths such as maps/A.txt resolve inside it. SetUp clears the file,
// geometry and library state, then installs the loader and writes the library; TearDown drops the
// world first and then clears the same state, so one test's defs don't reach the next. The helpers
// after the class turn the loaded world into text, so two loads compare as two strings and a
// failure shows where they differ.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Map backups go below the test's folder, never the user's.
        setenv("XDG_DATA_HOME", (dir.path() + "/xdgdata").c_str(), 1);
        fileResetForTests();
        geoResetForTests();
        objectLibraryResetForTests();
        worldSvcSetLoader(groupLoaderServices());
        groupLoadSetNoAutoGroup(false);
        writeLibrary({"crate"});
    }
    void TearDown() override {
        // The world goes first, while the loader and the library its defs came from are still in
        // place.
        groupResetWorld();
        worldSvcSetLoader({});
        objectLibraryResetForTests();
        geoResetForTests();
        fileResetForTests();
    }
    vtrtest::WorldScope world;
    vtrtest::ScopedSettingsFolder settings;
    vtrtest::TempDir dir;
    // Built from dir.path(), so dir must be declared above it; members are destroyed in reverse,
    // so cwd also goes before dir does.
    vtrtest::ScopedCwd cwd{dir.path()};
    vtrtest::ErrorCapture errors;

    // A library "Props" with the models (and root defs) named, each a 2 x 2 x 2 box.
    void writeLibrary(const std::vector<std::string>& models, const std::string& extraText = "") {
        vtrtest::GeoFileDesc desc;
        desc.texNames = {"Veraviri_stone"};
        std::string rootnames;
        for (const std::string& name : models) {
            vtrtest::GeoModelDesc m;
            m.name = name;
            // One slanted quad from the box's low front edge to its high back edge, as two
            // triangles sharing the edge 1-2. It touches all six faces, so min and max below fit
            // the points.
            m.verts = {-1, -1, -1, 1, -1, -1, -1, 1, 1, 1, 1, 1};
            m.tris = {0, 1, 2, 2, 1, 3};
            m.texRuns = {{0, 2}};
            m.min = {-1, -1, -1};
            m.max = {1, 1, 1};
            desc.models.push_back(m);
            rootnames += "Def " + name + "\n\tObj Props/" + name + "\nEnd\n\n";
        }
        dir.write("object_library/Props/props.geo", vtrtest::geoWriteFile(desc));
        dir.write("object_library/Props/props.rootnames", rootnames);
        dir.write("object_library/Props/props.txt", extraText);
        // A names file left from an earlier library must not answer for the new one. It is removed
        // and the cached state cleared before the index is built, so a test may call this again
        // with other text.
        std::remove("bin/defnames.bin");
        fileResetForTests();
        objectLibraryResetForTests();
        UpdateObjectLibraryBin(true);
    }
};

// Values that would round to zero are printed as plain zero, or a tiny negative would give
// "-0.000" and break a comparison: -0.0001 gives "0.000", -0.0006 gives "-0.001".
inline std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", std::fabs(v) < 5e-4f ? 0.0 : double(v));
    return b;
}

inline std::string mat(const float m[4][3]) {
    std::string s;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            s += num(m[r][c]) + " ";
    return s;
}

// Every in-use def of the world's files (by name) and every root, in a comparable text.
inline std::string picture() {
    GroupInfo* g = groupInfo();
    std::vector<std::string> defs;
    for (int f = 0; f < g->fileCount; ++f)
        for (int i = 0; i < g->files[f]->count; ++i) {
            const GroupDef* d = g->files[f]->defs[i];
            if (!groupDefInUse(d) || !d->name) continue;
            std::string s = std::string(d->name) + " model=" + (d->model ? d->model->name : "-");
            for (int e = 0; e < d->count; ++e)
                s += " [" + std::string(d->entries[e].def ? d->entries[e].def->name : "?") + " " +
                     mat(*d->entries[e].mat) + "]";
            // The masked bits don't count as a difference: nothing-drawable, unchanged, written,
            // and the edit flags above the low six.
            s += " c=" + std::to_string(d->contentFlags & ~(kGroupContentNothingDrawable)) +
                 " e=" + std::to_string(d->editFlags & 0x3F) + " st=" +
                 std::to_string(d->stateFlags & ~(kGroupStateUnchanged | kGroupStateWritten)) +
                 " snd=" + std::to_string(d->soundVolume) + "," + num(d->soundRadius) + "," +
                 num(d->soundRamp) + " col=" + std::to_string(d->color[0][0]) + "," +
                 std::to_string(d->color[0][1]) + "," + std::to_string(d->color[0][3]) + "," +
                 std::to_string(d->color[1][2]) + " fog=" + num(d->fogNear) + "," +
                 num(d->fogSpeed) + " light=" + num(d->lightRadius) +
                 " vol=" + num(d->volumeSize[1]) + " lod=" + num(d->lodFar) + "," +
                 num(d->lodScale) + " alpha=" + num(d->alpha) +
                 " type=" + (d->type ? d->type : "") +
                 " rt=" + (d->replaceTex[1] ? d->replaceTex[1] : "") +
                 " swaps=" + std::to_string(eaSize(&d->texSwaps));
            if (d->properties) {
                char* lines = groupPropertiesLines(d->properties);
                s += " props=" + std::string(lines ? lines : "");
                estrDestroy(&lines);
            }
            defs.push_back(s);
        }
    // Only the defs are sorted, since their slots may differ between loads. The roots below keep
    // their list order, so a changed order shows.
    std::sort(defs.begin(), defs.end());
    std::string out;
    for (const std::string& d : defs)
        out += d + "\n";
    for (int i = 0; i < g->refCount; ++i) {
        const DefTracker* r = g->refs[i];
        if (r && r->def) out += "ref " + std::string(r->def->name) + " " + mat(r->mat) + "\n";
    }
    return out;
}

}  // namespace maptest
