// Start-up wiring of the fonts: what the shell asks of the string-size cache.
#pragma once

void fontInstall();
