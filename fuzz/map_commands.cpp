// Fuzzes the zone map's server commands through the game-command loop: the visited-map cells
// (29, 30), the destination lists of the map select window (78 to 81) and the item and critter
// locations (198, 199), into a player entity on a team. What they leave is then read the way the
// map reads it: the markers within their cap, the visited records belonging to a map, the
// select list's text and its "cmd:" links, each of which may run only a door command with
// arguments of their kinds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "hud/mapfog.h"
#include "hud/mapselect.h"
#include "hud/zonemap.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/scenecmds.h"
#include "system/error.h"
#include "system/log.h"
#include "world/worldreceive.h"

namespace {

constexpr int kMarkersMax = 2 * 4096;  // two kinds, each capped

void setUp() {
    // The visited-map files go to a folder of the fuzz run's own.
    setenv("XDG_DATA_HOME", fuzz::tempPath("map-commands").c_str(), 1);
    fuzz::startCommands();
    sceneCmdsInstallHandlers();
    zoneMapNavigationInstall();
    fuzz::ownPlayer(100);
    std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", "maps/Veraviri_Plaza.txt");
    AutomapView& v = automapView();
    setVec3(v.boundsMin, 0, 0, 0);
    setVec3(v.boundsMax, 1024, 100, 1024);
    v.worldWidth = v.worldDepth = 1024;
    v.mapKind = kMapKindOutdoor;
}

// Every "cmd:" link of the list's text, as a row's click would run it.
void followLinks(const std::string& text) {
    size_t at = 0;
    while ((at = text.find("href='", at)) != std::string::npos) {
        at += 6;
        const size_t end = text.find('\'', at);
        if (end == std::string::npos) break;
        const std::string href = text.substr(at, end - at);
        const bool ran = mapSelectRunLink(href.c_str()) != 0;
        fuzz::check(!ran || mapSelectDoorLineAllowed(href.c_str() + 4));
        at = end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size > 65536) return 0;
    fuzz::receiveCommands(data, size);

    int count = 0;
    locationMarkers(&count);
    fuzz::check(count <= kMarkersMax);
    const FogGrid& grid = automapFogGrid();
    fuzz::check(grid.width <= kFogGridMax && grid.height <= kFogGridMax);
    fuzz::check(std::memchr(mapSelectPictureName(), 0, kMapSelectPictureSize) != nullptr);
    followLinks(mapSelectText());
    automapBuildDynamicIcons();
    automapDynamicIcons(&count);
    fuzz::check(count <= kAutomapIconsMax);

    commNewInputPacket();
    automapRemoveLocationMarkers(-1);
    mapSelectResetForTests();
    sceneCmdsResetForTests();
    return 0;
}
