// The mission tools' start-up install: mission control's display and the mission generator window.
#include "devtools/missioninstall.h"

#include "devtools/mapgenwin.h"
#include "devtools/missionctl.h"

void missionToolsInstall() {
    missionControlInstall();
    mapGenWindowInstall();
}
