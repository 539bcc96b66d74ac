// The start-up install of the system specs and driver checks (registered with the shell; tests
// call it themselves).
#pragma once

void rendererSpecsInstall();
