// Client entities: creation and freeing, the look-up by the map server's id, and the player
// entity the update reader made.
#pragma once

struct Entity;

// A new entity with the identity matrix at the origin, physics on, opaque; null when full.
Entity* entCreate();
// Frees a client entity and everything it holds; null is ignored.
void entFree(Entity* e);
// Every entity freed and the server-id map cleared.
void entClientFreeAll();
void entClientFreeAllButPlayer();

// The entity of a map-server id 1 .. 10,239, or null; the Valid form only while it is live.
Entity* entFromId(int serverId);
Entity* entFromIdValid(int serverId);

// The controlled entity: the movement code's answer when it has one installed, else the own
// player entity the update created.
Entity* entPlayerPtr();
// The own player entity of a create block (also handed to the movement code).
void entSetOwnPlayer(Entity* e);
Entity* entOwnPlayer();
// Called as an entity's record is cleared: it is no longer the own player entity.
void entForgetPlayer(Entity* e);
