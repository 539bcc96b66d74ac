// The power information panel: a power's text in a frame with its title (name, level, class),
// the display-mode caption, the "ShowPvP" check box, the level slider and a scrolled text that is
// rebuilt only when something that changes it has changed; the section and class commands.
// Main thread only.
#pragma once

#include <cstdint>

struct BasePower;
struct CharacterClass;
struct Power;

// What the panel keeps between frames (one for the client).
struct PowerInfoPanelState {
    const CharacterClass* infoClass;
    float levelSlider;  // -1 .. 1
    int showPvp;
    bool dirty;
    const BasePower* lastPower;
    int lastLevel;
    uint32_t lastOpenMask;
    char* text;  // the last built text (an estring)
    int builds;  // texts built so far (tests and benchmarks)
};
PowerInfoPanelState& powerInfoPanelState();

// The level the slider shows: round((slider + 1) x 24.5), 0-based.
int powerInfoPanelLevel(float slider);

// The panel's contents for the power (nothing without one). mode 0-2, or 3 for the creator
// layout (unenhanced numbers); compact leaves out the type table and the check box.
void powerInfoBuildText(float x, float y, float z, float width, float height, const BasePower* power,
                        const Power* instance, int windowId, int mode, bool compact);
// The framed panel; without a power the hint "MouseoverPowerForInfo".
void drawPowerInfoPanel(const BasePower* power, float x, float y, float z, float width, float height,
                        const Power* instance, int mode);
// The character creator's layout at (x, y), shown once its frame has faded in.
void drawPowerInfoPanelCreator(float x, float y, const BasePower* power);

void powerInfoSetLevel(int level);
void powerInfoSetClassDef(const CharacterClass* cls);
// The console commands "markPowOpen" (452), "markPowClosed" (453) and "set_powerinfo_class" (507).
void powerInfoCommand(int id, int value);

// Installs the commands' service; frees the text at exit.
void powerInfoPanelInstall();
void powerInfoPanelResetForTests();
