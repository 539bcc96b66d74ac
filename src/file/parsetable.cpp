// Parse-table rows as the text parser lays them out, and the hook through which it converts
// one field to and from text for the modules below it.
#include "file/parsetable.h"

#include <atomic>

namespace {
std::atomic<TokenTextOpsLookup> g_textOps{nullptr};
}

void parseTableSetTextOps(TokenTextOpsLookup lookup) { g_textOps.store(lookup); }

TokenTextOpsLookup parseTableTextOps() { return g_textOps.load(); }
