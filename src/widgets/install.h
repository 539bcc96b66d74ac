// Start-up wiring of the widgets: the focus, mouse and id members of the shell's table.
#pragma once

void widgetsInstall();
