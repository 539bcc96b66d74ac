// Start-up wiring of the power information to the villain definitions: the summoning and
// pseudo-pet rules read a villain's class, first rank's name and power list. The economy's
// enhancement tables and the HUD's power information meet here too: the HUD reads a power's
// enhancement strengths from the economy's totals, and the tables write their rows through the
// HUD's statistics writer and ask its villain rules whether a summoned entity fights; the
// enhancement management screen draws the HUD's power information panel, and the level-up
// power choice puts the bought power into the HUD's trays, as the incarnate window's menu puts an
// ability in and takes it out again.
#include "program/powerinfowiring.h"

#include "core/earray.h"
#include "costume/villaindef.h"
#include "economy/econhooks.h"
#include "economy/enhtables.h"
#include "hud/hudhooks.h"
#include "hud/powercompare.h"
#include "hud/powerinfopanel.h"
#include "hud/powerrules.h"
#include "hud/powerswindow.h"
#include "hud/trays.h"

void powerInfoWiringInstall() {
    PowerRulesVillains v;
    v.find = [](const char* name) { return villainFindByName(name); };
    v.className = [](const VillainDef* def) { return def->characterClassName; };
    v.firstDisplayName = [](const VillainDef* def) { return villainDefFirstDisplayName(def); };
    v.powerCount = [](const VillainDef* def) { return eaSize(&def->powers); };
    v.power = [](const VillainDef* def, int i, const char** category, const char** set, const char** power) {
        if (i < 0 || i >= eaSize(&def->powers) || !def->powers[i]) return false;
        *category = def->powers[i]->category;
        *set = def->powers[i]->powerSet;
        *power = def->powers[i]->power;
        return true;
    };
    powerRulesSetVillains(v);

    HudHooks hud = hudHooks();
    hud.powerEnhancementStrengths = &powerEnhancementStrengths;
    hudSetHooks(hud);
    EconomyHooks economy = economyHooks();
    economy.powerStatsRows = [](const BasePower* power, float value, float combine, float replace, char** text,
                                bool noDifference, int offset) {
        return powerInfoStatsTable(power, value, combine, replace, text, noDifference, offset, nullptr, nullptr);
    };
    economy.summonsActiveVillain = [](const char* name) {
        const VillainDef* def = powerRulesFindVillain(name);
        return def && !villainDefHasOnlyAutoPowers(def);
    };
    // The enhancement management screen shows the panel in place of a column's powers.
    economy.powerInfoPanel = [](const BasePower* power, float x, float y, float z, float width, float height) {
        drawPowerInfoPanel(power, x, y, z, width, height, nullptr, 0);
    };
    economy.powerInfoSetPanel = [](int level, const CharacterClass* cls) {
        powerInfoSetLevel(level);
        powerInfoSetClassDef(cls);
    };
    // The level-up power choice puts the bought power into the trays.
    economy.trayAddFirstEmpty = &trayAddToFirstEmptySlot;
    economy.trayAddPreferLast = &trayAddPreferLastSlot;
    // The powers window's own "add to tray" and "remove from tray": the tray of the highest shown row.
    economy.powerToTray = [](const TrayObj* obj) { powersWindowCMAdd(const_cast<TrayObj*>(obj)); };
    economy.powerFromTray = [](const TrayObj* obj) { powersWindowCMRemove(const_cast<TrayObj*>(obj)); };
    economySetHooks(economy);
}
