// The client's half of the character transfer: the character head of the own player's full
// update (class, origin, level and build, then the powers, inspirations, enhancements and
// inventories), the inspiration readers, the new character's choices, and the small writers
// the interface names a power or an enhancement with in a client command.
#pragma once

struct Boost;
struct Character;
struct Entity;
struct Packet;
struct Power;

// The stop of a client that was sent a character it cannot make. Neutral: a fatal error.
using CharNetFatalHandler = void (*)(const char* text);
void entCharNetSetFatalHandler(CharNetFatalHandler handler);

// The character head into c for entity e; fatal, after everything is read, when the class or
// the origin is not known.
void character_Receive(Packet* packet, Character* c, Entity* e);
// The grid: Packed(3) columns, Packed(3) rows, then a present bit (and a definition) for each.
void character_ReceiveInspirations(Packet* packet, Character* c);
// One position of the grid.
void character_ReceiveInspiration(Packet* packet, Character* c);
// Class and origin names, then the first power of up to two of the class's sets.
void character_SendCreation(Packet* packet, const Character* c);
// Definition id, unique id, Packed(1) 0.
void power_SendIds(Packet* packet, const Power* power);
// For each enhancement: slotted bit, then set, power and slot indexes, or its inventory index.
void boostRef_SendPair(Packet* packet, const Boost* a, const Boost* b);

// The incremental power update and the power modes of the entity update.
void receivePowerInfoUpdate(Entity* e, Packet* packet);
void ReceivePowerModeUpdate(Entity* e, Packet* packet);

// Installs the readers and records above into the entity update's hooks.
void entCharNetInstall();
