// The editor toolkit's start-up installs (the developer tools' install runs them).
#pragma once

void editorToolkitInstall();
// The part of a chosen file's path inside a data folder; false outside every data folder, for a
// path that climbs out ("..") or one too long for out.
bool editorDataRelativePath(const char* chosen, char* out, int size);
