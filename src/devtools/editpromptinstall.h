// The start-up install of the property prompts, the property search, the cubemap dialog and the
// texture swap menu into the editor frame's steps, and of the volume-size box into the view's
// 3-D editor pass (called by the world editor's install).
#pragma once

void editPromptInstall();
