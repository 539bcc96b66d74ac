// Start-up wiring of the widgets: the focus, mouse and id members of the shell's table.
#pragma once

void widgetsInstall();
// The combo box, list view, amount prompt and colour picker (run by widgetsInstall).
void widgetsInstallLists();
// The developer tools' toolkit table (ui/uitoolkit.h).
void widgetsInstallToolkit();
