// The start-up install of the editor's menus, recent lists, tracker list, property definitions,
// group properties and map file commands (called by the world editor's install).
#pragma once

void editMenusInstall();
