// Fills the lower subsystems' texture members from the texture library (run by the renderer's
// start-up install).
#pragma once

void textureLibraryInstall();
