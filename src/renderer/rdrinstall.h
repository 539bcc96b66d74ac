// The renderer's start-up install (registered with the shell; tests call it themselves).
#pragma once

void rendererInstall();
