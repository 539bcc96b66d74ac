// Start-up wiring of the entity data load, game start, doors and the stance answer.
#include "entity/clientload.h"
#include "entity/dooranim.h"
#include "entity/entinstall.h"
#include "entity/entstance.h"
#include "entity/initclient.h"

void entGameStartInstall() {
    clientLoadInstall();
    initClientInstall();
    dooranimInstall();
    entStanceInstall();
}
