// The start-up install of the path-search, physics-recording and script-debugger viewers.
#pragma once

void devViewersInstall();
