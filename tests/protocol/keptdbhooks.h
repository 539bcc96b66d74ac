// Keeps the character-server link's hooks across a test: the link's test reset forgets the hooks
// the program installed once per process, and a later test of the same process relies on them.
#pragma once

#include "protocol/dbclient.h"

namespace dbtest {

// Constructed before the test resets or replaces the hooks (a fixture member, or the first line
// of a test); puts the hooks it found back when it goes, after the fixture's TearDown.
class KeptDbHooks {
public:
    KeptDbHooks() : saved_(dbHooks()) {}
    ~KeptDbHooks() { dbSetHooks(&saved_); }
    KeptDbHooks(const KeptDbHooks&) = delete;
    KeptDbHooks& operator=(const KeptDbHooks&) = delete;

private:
    DbClientHooks saved_;
};

}  // namespace dbtest
