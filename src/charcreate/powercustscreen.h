// The power customisation screen of menus 24 (primary and secondary sets), 25 (pool and epic
// sets) and 26 (the incarnate page): a column of set tabs, each opening onto its powers with
// two colour swatches, a name tab and a theme selector, a colour panel with the theme's palette
// and two match buttons, and the preview of the selected power. In the tailor the same screen
// prices every change and carries the fee line.
#pragma once

#include <vector>

struct BasePower;
struct BasePowerSet;
struct Entity;

inline constexpr int kPowerCustMaxRows = 9;

// One set row of a menu; rebuilt every frame.
struct PowerCustSetRow {
    const BasePowerSet* set;
    float scale;  // the row scale e
};
// The owned sets the menu (0, 1, 2 for menus 24, 25, 26) lists, at most nine.
std::vector<const BasePowerSet*> powerCustMenuSets(Entity* e, int menu);
// The row scale of a squeeze value and a row count.
float powerCustRowScale(float squeeze, int rows);

struct PowerCustScreenState {
    float squeeze[3] = {};
    bool interfaceHidden = false;
    float colorFade = 0;
    int hoveredSwatch = -1;
};
PowerCustScreenState& powerCustScreen();
float powerCustPanelHeight(const BasePowerSet* set);
float powerCustPowerOpening(const BasePower* power);

// A click on a set tab, a swatch, a power's name tab and a match button (what the screen does).
void powerCustClickSet(Entity* e, int menu, const BasePowerSet* set);
void powerCustClickSwatch(Entity* e, int menu, const BasePower* power, int slot);
void powerCustClickPower(Entity* e, int menu, const BasePower* power);
void powerCustClickMatch(Entity* e, int button);

void powerCustMenu();
void powerCustNavEnter();
void powerCustNavLeave();
void powerCustMenuInit();
// Whether the front end's effect preview runs (a customisation page is shown).
bool powerCustEffectPreviewOn();

// The theme selector's record of a set (made on first use), as the set panel shows it.
struct SelectorPowerSet* powerCustSetSelector(Entity* e, const BasePowerSet* set);

void powerCustScreenInstall();
void powerCustScreenResetForTests();
