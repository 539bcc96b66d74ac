// The effects' geometry preload: which model files are loaded ahead of use, in which order, and
// that they are loaded and held by the character-and-effect tree.
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "fxdata.h"
#include "support/world/geowriter.h"
#include "world/objlib.h"

namespace {

class FxPreload : public fxtest::FxData {
protected:
    void TearDown() override {
        geoWaitForLoads();
        geoFreeAll(15);  // every owner
        objectLibraryResetForTests();
        FxData::TearDown();
    }
    void library(const char* geoPath, const char* def) {
        char* names[] = {const_cast<char*>(def)};
        objectLibraryUpdateFile(geoPath, names, 1);
    }
};

TEST_F(FxPreload, CapesDoorsFlagsThenTheEffectsOwnGeomFilesInThatOrder) {
    const std::string geo = vtrtest::geoWriteOneTriangle("Veraviri_piece", "Veraviri_stone");
    for (const char* f : {"data/player_library/Veraviri/door_arch.geo", "data/player_library/Capes/veraviri_CAPE.geo",
                          "data/player_library/Veraviri/boots.geo", "data/player_library/Capes/notes.txt",
                          "data/object_library/FX/Flags/banner.geo", "data/object_library/FX/Other/spark.geo",
                          "data/fx/models/glow.geo", "data/object_library/world/rock.geo"})
        put(f, geo);
    put("data/fx/t/preload.fx",
        "FxInfo\nCondition\nOn Time\n"
        "Event\nEName A\nGeom Parent\nGeom Veraviri_glow\nEnd\n"
        "Event\nEName B\nGeom Veraviri_rock\nGeom NoSuchVeraviriDef\nEnd\n"
        "End\nEnd\n");
    reload();
    ASSERT_TRUE(loadOk);
    library("fx/models/glow.geo", "Veraviri_glow");
    library("object_library/world/rock.geo", "Veraviri_rock");

    const std::vector<std::string> files = fxPreloadGeometryFiles();
    // Any case in the filter; the world piece a "Geom" names is left to its map; "Parent" and
    // unknown names load nothing.
    const std::vector<std::string> want = {"player_library/Capes/veraviri_CAPE.geo", "player_library/Veraviri/door_arch.geo",
                                           "object_library/FX/Flags/banner.geo", "fx/models/glow.geo"};
    EXPECT_EQ(files, want);

    fxPreloadGeometry();
    for (const std::string& f : want) {
        const GeoLoadData* gld = geoFindLoaded(f.c_str());
        ASSERT_NE(gld, nullptr) << f;
        EXPECT_TRUE(gld->useMask & kGeoUseCharacters) << f;
    }
    EXPECT_EQ(geoFindLoaded("player_library/Veraviri/boots.geo"), nullptr);
    EXPECT_EQ(geoFindLoaded("object_library/world/rock.geo"), nullptr);
}

}  // namespace
