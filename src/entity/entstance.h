// The map server's answer to a stance change: the controlled character's stance power, and the
// time of the player's last power request or stance change, which the trays throttle by.
#pragma once

#include <cstdint>

struct Character;
struct Packet;
struct Power;

// Handler of SERVER_SET_STANCE: has-stance (1 bit), then build (auto), set index (packed 4) and
// power index (packed 4). Without a controlled character the fields are read and nothing kept.
void receiveSetStance(Packet* packet);
// The owned power at build, set and power index; null when any index is outside the lists.
Power* entStancePowerAt(Character* c, int build, int set, int power);
// Seconds since 2000 with the server offset; 0 before the first request.
uint32_t entPowerRequestTime();
void entSetPowerRequestTime(uint32_t seconds);

void entStanceInstall();
void entStanceResetForTests();
