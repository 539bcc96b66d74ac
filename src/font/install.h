// Start-up wiring of the fonts: what the shell asks of the string-size cache and of formatted
// text (the pop-up help's title and text, the debug boxes).
#pragma once

void fontInstall();
// The text-on-texture compositor's faces, measurement and glyph drawing.
void fontInstallTexWordHooks();
