// The supergroup registration screen's model: the working copy of the supergroup record, the
// twelve byte-limited text fields and which of them the player may edit, focus movement, the
// demotion time's check, the emblem and colour choices, the states 0-4 and the submission as
// CLIENTINP_SGROUP_CREATE.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/groups.h"

enum SgRegField {
    SUPER_NAME, SUPER_MOTTO, SUPER_LEADER, SUPER_COMMANDER, SUPER_GENERAL, SUPER_CAPTAIN, SUPER_LIEUTENANT,
    SUPER_MEMBER, SUPER_MESSAGE, SUPER_INFLUENCE, SUPER_DEMOTETIMEOUT, SUPER_DESCRIPTION, SUPER_TOTAL_TEXT_FIELDS,
    SUPER_EMBLEM, SUPER_COLOR, SUPER_RANKS
};

enum SgRegState { kSgRegNotStarted = 0, kSgRegEditing = 1, kSgRegSubmitted = 2, kSgRegAccepted = 3, kSgRegRefused = 4 };

enum SgRegSubScreen { kSgSubNone, kSgSubEmblem, kSgSubColour1, kSgSubColour2, kSgSubPermissions };

inline constexpr int kSgDemoteDaysMin = 15, kSgDemoteDaysMax = 45;
inline constexpr uint32_t kSgDefaultDemoteSeconds = 15u * 86400u;  // 1,296,000
inline constexpr float kSgFlash = 6.2831855f;
inline constexpr int kMenuSupergroupRegistration = 13;
inline constexpr int kMenuSupergroupCostume = 14;

// The byte limit of a field; a text longer than it is cut at a character boundary.
int sgRegFieldLimit(int field);
bool sgRegFieldMultiline(int field);

struct SgRegistration {
    Supergroup copy{};  // owns its member-rank list; nothing else is shared with the player's record
    bool creating = false;
    std::string text[SUPER_TOTAL_TEXT_FIELDS];
    int current = -1;
    int subScreen = kSgSubNone;
    int emblem = 0;
    float flash[SUPER_TOTAL_TEXT_FIELDS] = {};
    int colourCountdown = 0;
    float rerequestTimer = 0;
};
SgRegistration& sgRegistration();

// The registration's own copy of a record: text and numbers, and a fresh member-rank list.
void sgRegCopyRecord(Supergroup* to, const Supergroup* from);
void sgRegFreeCopy(Supergroup* copy);

void sgRegistrationOpen();
void sgRegistrationReset();
// One frame of menu 13 without drawing; true when the form is drawn this frame.
bool sgRegistrationFrame(float seconds);
int sgRegState();
// Menu 13's per-frame function: the frame above, then the form when it is drawn.
void sgRegistrationScreen();
void sgRegDrawForm();
// The sub-screens over the form; each is true in the frame its Accept button is clicked.
bool sgEmblemPicker();
bool sgColourPicker(int which);  // 0 colour 1, 1 colour 2
bool sgPermissionsEditor();
void sgRegDrawResetForTests();

// Editing rights of the field (0-11, 13 emblem, 14 colours, 15 ranks).
bool sgRegEditable(int field);
// The player's rank for the editor: 5 while founding, else the record's rank of the player.
int sgRegOwnRank();
// The first editable field at or after start (12 or below 1 start at 0), else the first before
// it; -1 when none.
int sgRegFocusFrom(int start);
void sgRegFocus(int field);
void sgRegTab();
// Types text into a field (cut to its byte limit).
void sgRegSetText(int field, const char* text);
// Checks the demotion field (digits only, 15-45; else "15" and a flash), copies the field
// into the working copy and releases the focus.
void sgRegCommit();
bool sgRegValidateDemotion();

bool sgRegAcceptAvailable();
// The Accept button: flashes the required fields when unavailable, refuses a bad word with
// "InvalidRankName", else commits and submits.
void sgRegAccept();
void sgRegCancel();
void sgRegSubmit();

// The emblem names (the supergroup emblem list) and the chosen one's texture.
int sgEmblemCount();
const char* sgEmblemName(int index);
std::string sgEmblemTexture(const char* name);  // "!x" -> "!x.tga", else "emblem_x.tga"
void sgRegChooseEmblem(int index);
// The palette's colour packed as red << 24 | green << 16 | blue << 8 | 0xff.
int sgPaletteCount();
uint32_t sgPaletteColour(int index);
void sgRegChooseColour(int which, uint32_t colour);

void sgRegistrationResetForTests();
