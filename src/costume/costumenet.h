// The costume wire form: a costume, or an NPC's colour overrides, bit-exact. Names and colours
// already sent within one costume go again as short back-references into per-costume histories;
// first occurrences go as slot numbers of the shared menu tables. Main thread only.
#pragma once

#include <cstdint>

struct Costume;
struct CustomNPCCostume;
struct Packet;

inline constexpr int kCostumeHistoryMax = 120;

void costume_Send(Packet* packet, const Costume* costume);
// 1 when received; 0 when refused (a body type of 9 or more, more parts than body parts) or when
// the message ends early. Every costume is read to its last bit, a refused one too; an empty or
// unknown name slot, or a back-reference past the history's entries, is a null name (colour 0).
// A refused costume is left exactly as it was: the fields are read into a scratch costume and
// taken over at the end.
int costume_Receive(Packet* packet, Costume* costume);

void npcCostume_Send(Packet* packet, const CustomNPCCostume* overrides);
int npcCostume_Receive(Packet* packet, CustomNPCCostume* overrides);

// The history coders; the histories start empty at every costume send and receive.
void costume_ResetHistories();
void costume_SendHistoryString(Packet* packet, const char* text);
// False only when the message ended; a reference past the entries reads as null.
bool costume_ReceiveHistoryString(Packet* packet, const char** text);
void costume_SendHistoryColor(Packet* packet, uint32_t color);
bool costume_ReceiveHistoryColor(Packet* packet, uint32_t* color);
