// Render-thread settings the main thread switches from developer commands.
#pragma once

// The normal-map test mode of a name or digit, compared without case ("off" or "0" ... "show
// test_materials" or "6"); -1 for anything else.
int rdrNormalMapTestMode(const char* name);
// Sends the mode to the render thread (render command 82); an unknown name is reported on the
// console and nothing is sent.
void rdrSetNormalMapTest(const char* name);
