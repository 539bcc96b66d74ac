// Floaters: short texts rising over an entity (damage and healing numbers, status words), kept
// per entity, and a waiting list for floaters that come before their entity. Drawing and ageing
// them belongs to the graphics frame. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;

inline constexpr int kFloaterMax = 10;
inline constexpr int kFloaterTextSize = 512;
inline constexpr int kFloaterWaitingMax = 128;
inline constexpr int kFloaterWaitPackets = 4;
inline constexpr int kFloaterTypeSpecial = 9;
inline constexpr float kFloaterNumberTicks = 60.0f;

struct Floater {
    int32_t type;
    char text[kFloaterTextSize];
    uint32_t colors[3];
    int32_t savedPoint[2];  // screen x and y a bubble was placed at; -1 not placed yet
    float scale;
    float alpha;
    float time;  // starts at minus the delay
    float duration;
    uint8_t hasPos;
    uint8_t isSpecial;  // type 9
    Vec3 pos;
};

// An entity's floaters, made on first use.
struct EntFloaters {
    int32_t uniqueId;  // the entity they belong to: a reused slot starts empty
    int32_t count;
    Floater list[kFloaterMax];
};

// Null when the entity has none.
EntFloaters* entFloaters(const Entity* e);
void entAddFloater(int serverId, const char* text, const uint32_t colors[3], float scale, float duration,
                   float delay, int type, const float* pos);
void entFloatNumber(Entity* e, Entity* source, int number, const char* text, const float* pos, bool flag);
void floaterQueueAge();
void floaterQueueDeliver(Entity* e);
int floaterWaitingCount();
void floatersResetForTests();
