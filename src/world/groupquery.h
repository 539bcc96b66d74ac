// Whole-world steps over the loaded group files and the world tree: collision triangles built
// ahead of play, and the map writer's walk.
#pragma once

struct GroupDefTraverser;

// Builds the collision triangles of every in-use def's model in every loaded group file, unless
// the model's trick gives a positive "LodNear" or carries "NoColl".
void groupPrebuildCollision();
// Runs the map writer's per-def callback over the world tree with a zeroed cursor.
void groupTraverseForSave(int (*callback)(GroupDefTraverser* trav));
