// A character list as the character server would leave it, for tests that draw the select.
#pragma once

#include "core/earray.h"
#include "protocol/dbclient.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace frontendtest {

// Online characters of one class and origin, in list order; "EMPTY" is a free slot.
inline void addCharacters(std::initializer_list<const char*> names) {
    DbCharacterList& list = dbState()->list;
    for (const char* n : names) {
        auto* s = static_cast<DbSlot*>(std::calloc(1, sizeof(DbSlot)));
        std::snprintf(s->name, sizeof s->name, "%s", n);
        std::snprintf(s->className, sizeof s->className, "Class_Blaster");
        std::snprintf(s->originName, sizeof s->originName, "Science");
        s->valueE = 1;
        eaPush(&list.slots, s);
    }
}

}  // namespace frontendtest
