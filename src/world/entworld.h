// What the world answers the entity code through its world and targeting tables: collision of a
// movement step, the ground under an entity, the private collision groups of doors and library
// pieces, and the sight and pick lines of targeting. Installed at start-up; main thread only.
#pragma once

// No ceiling: higher than anything moves.
inline constexpr float kWorldNoCeiling = 1e30f;

// The loaded map's limits: the scene's "MaxHeight" and "MinHeight"; without a scene no ceiling
// and the lowest floor the entity code knows.
float worldCeilingHeight();
float worldFloorHeight();

// Fills the world members of the entity's world and targeting tables.
void worldEntityInstall();
// Before a geometry release (mask as geoFreeAll's): every entity's private collision on a model
// the release frees goes; the entity's next movement update makes it again.
void entWorldForgetModels(int mask);
