// Fuzzes the HUD's server commands through the game-command loop: server waypoints, mission and
// key-door waypoints, the waypoint answer and resend, the script widgets and karma statistics,
// and every event-queue command, into a player entity on a team. What they leave is then read
// the way the compass, the zone event windows and the queue window read it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "hud/compass.h"
#include "hud/eventqueue.h"
#include "hud/scriptwidgets.h"
#include "hud/waypoints.h"
#include "hud/zoneevent.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/scenecmds.h"
#include "protocol/scriptui.h"
#include "system/error.h"
#include "system/log.h"
#include "widgets/uidialog.h"

namespace {

void setUp() {
    fuzz::startCommands();
    sceneCmdsInstallHandlers();
    scriptUiInstallHandlers();
    waypointsInstall();
    eventQueueInstall();
    fuzz::ownPlayer(100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size);
    while (packet->stream.capacity < bytes) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);
    commReceiveCommands(packet, -1);
    pktFree(packet);

    int count = 0;
    missionWaypoints(&count);
    fuzz::check(count <= kMissionWaypointsMax);
    keydoorWaypoints(&count);
    fuzz::check(count <= kKeydoorWaypointsMax);
    fuzz::check(serverWaypointCount() <= kServerWaypointsMax);
    fuzz::check(std::memchr(compassDestination().name, 0, kWaypointNameSize) != nullptr);
    fuzz::check(std::memchr(compassDestination().mapName, 0, kWaypointMapNameSize) != nullptr);
    navBuildText(compassDestination());
    ScriptUiWidget* const* widgets = scriptUiWidgets(&count);
    for (int i = 0; i < count; ++i) {
        zoneChecklistText(widgets[i]);
        zoneMeterText(widgets[i]);
        scriptMeterRead(widgets[i]);
        int value = 0, target = 0;
        zoneProgressValues(widgets[i], &value, &target);
        fuzz::check(target >= 1 && value >= 0 && value <= target);
    }
    const EventQueueState& q = eventQueue();
    fuzz::check(q.events.size() <= size_t(kEventListMax));
    fuzz::check(q.readyEventName.size() <= size_t(kEventReadyNameMax));
    for (int c = 0; c < kEventCategoryCount; ++c) fuzz::check(turnstileRowsFor(c).size() <= q.events.size() + 2);

    commNewInputPacket();
    waypointsResetForTests();
    eventQueueResetForTests();
    scriptUiClearAll();
    dialogClearQueue(0);  // the dialogs the commands queued
    return 0;
}
