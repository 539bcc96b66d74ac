// The start-up install of the editor's gizmos, transform tool, picking, selection operations
// and library browser (called by the world editor's install).
#pragma once

void editToolsInstall();
