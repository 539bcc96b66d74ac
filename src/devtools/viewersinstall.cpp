// The path-search, physics-recording and script-debugger viewers into the overlay passes, the
// map server's debug data, the console table and the game-command loop.
#include "devtools/viewersinstall.h"

#include "devtools/astardebug.h"
#include "devtools/physview.h"
#include "devtools/scriptdbg.h"

void devViewersInstall() {
    aStarDebugInstall();
    physViewInstall();
    scriptDebugInstall();
}
