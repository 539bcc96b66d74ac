// Floaters: per-slot lists beside the entity table, stamped with the entity's unique id, and the
// waiting list.
#include "movement/floaters.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/standin.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entref.h"
#include "movement/player.h"

namespace {

// While an entry waits only its wait count changes; the floater's time stays at minus the delay,
// which floaterQueueDeliver relies on.
struct Waiting {
    int32_t serverId;
    int32_t wait;
    Floater floater;
};

EntFloaters* g_lists[kEntTableSize];
Waiting g_waiting[kFloaterWaitingMax];
int g_waitingCount = 0;

bool phasesMatch(const Entity* e) {
    const auto match = VTR_HOOK_MEMBER(entParts(), visionPhasesMatch);
    return !match || match(e, playerPtr());
}

EntFloaters* listFor(const Entity* e, bool create) {
    if (!e || e->slot <= 0 || e->slot >= kEntTableSize) return nullptr;
    EntFloaters*& l = g_lists[e->slot];
    // Even a lookup without create empties a list left by the slot's previous entity; the memory
    // is used again.
    if (l && l->uniqueId != e->uniqueId) {
        l->count = 0;
        l->uniqueId = e->uniqueId;
    }
    if (!l && create) {
        l = static_cast<EntFloaters*>(std::calloc(1, sizeof(EntFloaters)));
        l->uniqueId = e->uniqueId;
    }
    return l;
}

// Before the trailing run of floaters whose time is below the new one's delay.
void insert(EntFloaters* l, const Floater& f, float delay) {
    // The check keeps the shift below inside the array. With a delay of 0 and times 5 and -20 in
    // the list, the new floater goes between the two, ahead of the one still waiting out its
    // delay.
    if (l->count >= kFloaterMax) return;
    int at = l->count;
    while (at > 0 && l->list[at - 1].time < delay) --at;
    std::memmove(&l->list[at + 1], &l->list[at], sizeof(Floater) * size_t(l->count - at));
    l->list[at] = f;
    ++l->count;
}

Floater make(const char* text, const uint32_t colors[3], float scale, float duration, float delay, int type,
             const float* pos) {
    Floater f{};
    f.type = type;
    // Null becomes an empty text, and long text is cut to kFloaterTextSize - 1 characters.
    std::snprintf(f.text, sizeof f.text, "%s", text ? text : "");
    std::memcpy(f.colors, colors, sizeof f.colors);
    f.savedPoint[0] = f.savedPoint[1] = -1;
    f.scale = scale;
    f.alpha = 1.0f;
    f.time = -delay;
    f.duration = duration;
    f.isSpecial = type == kFloaterTypeSpecial;
    if (pos) {
        f.hasPos = 1;
        copyVec3(f.pos, pos);
    }
    return f;
}

// A leading copy of the entity's name, the blanks after it and an optional ":" with its blanks.
void cutName(char* text, const char* name) {
    const size_t n = std::strlen(name);
    // With the name "Wolf", the text "Wolf : hits" becomes "hits". An empty name would match every
    // text, so it cuts nothing.
    if (n == 0 || std::strncmp(text, name, n) != 0) return;
    const char* p = text + n;
    while (*p == ' ') ++p;
    if (*p == ':') {
        ++p;
        while (*p == ' ') ++p;
    }
    // Source and destination overlap, hence memmove; the extra byte is the terminator.
    std::memmove(text, p, std::strlen(p) + 1);
}

}  // namespace

EntFloaters* entFloaters(const Entity* e) { return listFor(e, false); }

void entAddFloater(int serverId, const char* text, const uint32_t colors[3], float scale, float duration,
                   float delay, int type, const float* pos) {
    // The id must be checked before it indexes the entity table.
    if (!entServerIdValid(serverId)) return;
    Entity* e = entFromServerId[serverId];
    const Floater f = make(text, colors, scale, duration, delay, type, pos);
    if (e) {
        if (!phasesMatch(e)) return;
        EntFloaters* l = listFor(e, true);
        // A full list drops the new floater and keeps the old ones.
        if (l->count < kFloaterMax) insert(l, f, delay);
        return;
    }
    if (g_waitingCount >= kFloaterWaitingMax) return;
    g_waiting[g_waitingCount++] = Waiting{serverId, 0, f};
}

void entFloatNumber(Entity* e, Entity* source, int number, const char* text, const float* pos, bool flag) {
    if (!e || !phasesMatch(e)) return;
    char buf[kFloaterTextSize];
    float scale = 1.8f;
    uint32_t color;
    Entity* me = playerPtr();
    if (number) std::snprintf(buf, sizeof buf, "%+d", number);
    if (number > 0) {
        color = flag ? 0xffffffffu : 0x00ff0000u;
    } else {
        if (!number) {
            // Zero shows the text instead and needs one; with a number the text is ignored, and 25
            // shows as "+25".
            if (!text || !*text) return;
            std::snprintf(buf, sizeof buf, "%s", text);
            scale = 2.2f;
        }
        bool mine = false;
        if (source && me) {
            // What the player's own or created entities do counts as the player's doing.
            mine = source == me || erGetEnt(source->erOwner) == me || erGetEnt(source->erCreator) == me;
        }
        color = e == me ? 0xff000000u : mine ? 0xff800000u : 0xa0a0a000u;
    }
    const uint32_t colors[3] = {color, color, color};
    entAddFloater(e->serverId, buf, colors, scale, kFloaterNumberTicks, 0, 0, pos);
}

// An entry joins with a wait of 0, so it survives four calls and is dropped by the fifth.
// Survivors move down in place, which keeps their order.
void floaterQueueAge() {
    int kept = 0;
    for (int i = 0; i < g_waitingCount; ++i)
        if (++g_waiting[i].wait <= kFloaterWaitPackets) g_waiting[kept++] = g_waiting[i];
    g_waitingCount = kept;
}

// Takes out every entry with the entity's server id, including those its list has no room for. The
// entity needs a slot that listFor accepts.
void floaterQueueDeliver(Entity* e) {
    if (!e || g_waitingCount == 0) return;
    int kept = 0;
    for (int i = 0; i < g_waitingCount; ++i) {
        Waiting& w = g_waiting[i];
        if (w.serverId != e->serverId) {
            g_waiting[kept++] = w;
            continue;
        }
        EntFloaters* l = listFor(e, true);
        if (l->count < kFloaterMax) {
            cutName(w.floater.text, e->name);
            // The time is still minus the delay, so negating it gives the delay back.
            insert(l, w.floater, -w.floater.time);
        }
    }
    g_waitingCount = kept;
}

int floaterWaitingCount() { return g_waitingCount; }

// Pointers obtained from entFloaters dangle after this.
void floatersResetForTests() {
    for (EntFloaters*& l : g_lists) {
        std::free(l);
        l = nullptr;
    }
    g_waitingCount = 0;
}
