// The recipes', storage rules' and auction catalogue's installs into the lower subsystems'
// tables, run by the bases' start-up.
#pragma once

void recipeInstallHooks();
// The base item the player last interacted with (a workshop or a bin), as the server names it.
int recipeInteractTarget();
