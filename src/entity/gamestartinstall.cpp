// Start-up wiring of the entity data load, game start and doors.
#include "entity/clientload.h"
#include "entity/dooranim.h"
#include "entity/entinstall.h"
#include "entity/initclient.h"

void entGameStartInstall() {
    clientLoadInstall();
    initClientInstall();
    dooranimInstall();
}
