// The installed service tables of the appearance, rare-block and supergroup modules.
#include "entity/entlooksvc.h"

namespace {

// Keeps one process-wide copy of each service table, which the setters replace whole and the
// getters return by reference, so a reference fetched earlier sees a table installed later.
EntLookCostumeServices g_costume;
EntLookUiServices g_ui;
EntLookAnimServices g_anim;
EntLookRuleServices g_rules;

}  // namespace

void entLookSetCostume(const EntLookCostumeServices& table) { g_costume = table; }
void entLookSetUi(const EntLookUiServices& table) { g_ui = table; }
void entLookSetAnim(const EntLookAnimServices& table) { g_anim = table; }
void entLookSetRules(const EntLookRuleServices& table) { g_rules = table; }

// Each empty table takes its default member values, so all hooks become null again.
void entLookResetAll() {
    g_costume = {};
    g_ui = {};
    g_anim = {};
    g_rules = {};
}

const EntLookCostumeServices& entLookCostume() { return g_costume; }
const EntLookUiServices& entLookUi() { return g_ui; }
const EntLookAnimServices& entLookAnim() { return g_anim; }
const EntLookRuleServices& entLookRules() { return g_rules; }
