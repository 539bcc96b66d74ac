// The map select window (window 33): the destinations of a door that leads to several places,
// sent by the map server as formatted text whose rows are links. Only the door commands run from
// those links, each with its arguments checked. Main thread only.
#pragma once

#include <string>

struct Packet;

inline constexpr int kWdwMapSelect = 33;
inline constexpr int kMapSelectPictureSize = 200;
inline constexpr float kMapSelectReachSquared = 400;  // 20 units from the door

void receiveMapXferList(Packet* packet, int command);
void receiveMapXferListInit(Packet* packet, int command);
void receiveMapXferListAppend(Packet* packet, int command);
void mapSelectClose(Packet* packet, int command);
void mapSelectEnterDoor();
void mapSelectOpen();
bool mapSelectIsOpen();
void mapSelectSetText(const char* text);
// The window's draw function.
int mapSelectWindow();

// A link of a server row: "cmd:" followed by one door command with well-formed arguments runs it;
// anything else does nothing. 1 when it ran.
int mapSelectRunLink(const char* href);
// Whether a console line is one of the door commands with arguments of their kinds.
bool mapSelectDoorLineAllowed(const char* line);

// What the tests and the drawing read back.
const std::string& mapSelectText();
const char* mapSelectPictureName();
bool mapSelectHasDoorPosition();

void mapSelectInstall();
void mapSelectResetForTests();
