// The links between the map-server link and the shell's pop-up help and key-mapping page.
#pragma once

void protocolInstallShellLinks();
