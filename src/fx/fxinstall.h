// Start-up wiring of the effects: the members of the lower subsystems' tables they own.
#pragma once

void fxInstall();
