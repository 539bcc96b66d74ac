// The search, status display, debug points, LOD editor and cut-scene cameras put into the editor
// frame and into the lower tables that reach them.
#pragma once

void editSearchInstall();
