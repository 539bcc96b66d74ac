// The body step of the creator (MENU_BODY): body type, one of four body configurations, height
// and proportions with sliders over the preview; the same screen in body-edit mode for an
// existing character (the tailor, "ultra_tailor", "gender"), keeping a copy to restore.
#pragma once

struct Costume;
struct SelectionEntry;

// Body-edit mode (creation().bodyEditMode): off, on, left with another body type.
inline constexpr int kBodyEditOff = 0, kBodyEditOn = 1, kBodyEditBodyChanged = 2;
inline constexpr int kBodyConfigEntries = 4;

void bodyMenu();
void bodyStepReset();
void bodyOnEnter();
void bodyOnLeave();
// A click on a gender button (0 female, 1 male, 2 huge).
void bodyChooseType(int bodyType);
// A click on a body configuration tab (0 slim .. 3 heavy).
void bodyChooseConfig(int id);
// The body editing start: the slot's costume kept, a copy worn, a tailor session begun.
void bodyEditStart();
// Back in body-edit mode: the kept costume back in the slot, the session ended.
void bodyEditBack();
// The slider panel (reference units); the costume screen draws it without the height slider.
void bodySliders(float x, float y, float z, float scale, float width, float height);
// The height ruler: nine lines 66 apart from y 620 up, labelled 0' to 8' at both ends.
void bodyHeightRuler();
void faceSlider(int feature, float x, float y, float z);
const Costume* bodyKeptCostume();
const SelectionEntry* bodyConfigEntry(int id);
float bodyGenderGlow(int bodyType);
// Installs the screen, its step actions and its reset part.
void bodyScreenInstall();

void bodyScreenResetForTests();
