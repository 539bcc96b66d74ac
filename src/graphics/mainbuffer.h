// The frame's main off-screen buffer: the scene target the main view draws into while it is
// post-processed or drawn at another size, and the ambient-occlusion request the views that ask
// for it send after their opaque models. Fills the frame's steps for both.
#pragma once

struct PBuffer;

void gfxMainBufferInstall();
// The scene target's record (the render thread fills it); null until it has been asked for.
PBuffer* gfxMainBufferScene();
void gfxMainBufferReset();  // tests: the record forgotten, not freed
