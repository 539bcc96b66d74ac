// The save screen. It draws and acts in one pass a frame; the request, its checks and the write
// are the file module's (costumefile).
#include "charcreate/costumesave.h"
#include "core/standin.h"

#include <string>

#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumefile.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/previewcamera.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "costume/costume.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uistdbutton.h"

namespace {

// Passed straight to uiTextPrint by print(), which converts only the position to screen units and
// not the scale.
constexpr float kTitleScale = 1.3f;
constexpr uint32_t kBandColour = 0x046ECAFFu;
// The two halves' buttons by skin: hero, villain, the third side.
constexpr uint32_t kPrimaryColours[3] = {0x4466FFFFu, 0x580008FFu, 0x888800FFu};
constexpr uint32_t kSecondaryColour = 0x1E1E1EFFu;

// Lives across visits. Opening the screen clears initialised and sets returnMenu, each frame sets
// frameKind again, and nameBlock is kept, so a name typed earlier is there on the next visit.
CostumeSaveScreen g;
SelectionEntry g_confirm{};
SelectionEntry g_back{};

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

void print(const char* text, float x, float y, float scale) {
    toScreen(&x, &y);
    uiTextPrint(kUiFontTitle, x, y, 5001, scale, scale, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, text);
}

// Runs on the first drawn frame after an opening rather than in saveCostumeMenuOpen, because it
// poses and frames the avatar for the screen that is by then current.
void firstFrame() {
    g.initialised = true;
    previewCamera().rotateToFront = true;
    setGameState(2);
    Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt);
    if (cam) previewStandingPose(cam);
    const Costume* c = costumeEditCostume();
    // Without a costume the body counts as type 0, which gets camera menu 15, as does each type
    // other than female (16) and huge (17).
    const int body = c ? c->bodyType : 0;
    costumeCameraForMenu(body == kCostumeBodyFemale ? 16 : body == kCostumeBodyHuge ? 17 : 15);
    costumeAvatarSize();
}

void ensureBlock() {
    // The block is made once. Making it again on a later visit would lose the typed name and leave
    // the old block without an owner.
    if (g.nameBlock) return;
    g.nameBlock = smfblock_Create();
    g.nameBlock->groupName = "costumeFileEdit";
    g.nameBlock->interactMode = 3;
    g.nameBlock->formatMode = 1;
    g.nameBlock->inputMode = 1;
    g.nameBlock->scrollMode = 2;
    g.nameBlock->plainCopyMode = 2;
    g.nameBlock->maxLength = kCostumeFileEditChars;
    smf_SetEditSounds(g.nameBlock);
}

// The halves' buttons; the kind under the pointer becomes the frame's.
void halfButtons(bool dialog) {
    const int skin = menuMessagesGetUiSkin();
    // Only skins 1 and 2 have entries of their own; another value, say 5, falls back to entry 0,
    // so the index stays inside the three colours.
    const uint32_t primary = kPrimaryColours[skin == 1 || skin == 2 ? skin : 0];
    const int flags = dialog ? kStdButtonDisabled : 0;
    const char* name = costumeSaveTypedName();
    const int a = drawStdButton(430, 740, 5000, 105, 30, primary, localizedPrintf("PowerCustSavePrimary"), 1, flags);
    const int b = drawStdButton(550, 740, 5000, 105, 30, kSecondaryColour, localizedPrintf("PowerCustSaveSecondary"), 1,
                                flags);
    // A result other than nothing, not only a click, switches the kind. The path drawn later in
    // the same frame therefore shows where that half would be written before the user commits.
    if (a != kStdButtonNothing) g.frameKind = kCostumeFilePowerCustPrimary;
    if (b != kStdButtonNothing) g.frameKind = kCostumeFilePowerCustSecondary;
    // The two clicks exclude each other, so one frame makes at most one request from these
    // buttons.
    if (a == kStdButtonClicked) costumeFileSave(name, kCostumeFilePowerCustPrimary);
    else if (b == kStdButtonClicked) costumeFileSave(name, kCostumeFilePowerCustSecondary);
}

}  // namespace

CostumeSaveScreen& costumeSaveScreen() { return g; }

const char* costumeSaveTypedName() { return g.nameBlock ? g.nameBlock->text.c_str() : ""; }

void saveCostumeMenuOpen(int returnMenu) {
    g.returnMenu = returnMenu;
    // Makes the next frame run firstFrame again, so the pose and camera are set afresh for the
    // costume being edited now.
    g.initialised = false;
    costumeFileSetReturnMenu(returnMenu);
    start_menu(MENU_SAVECOSTUME);
}

void saveCostumeMenu() {
    const bool powerMode = g.returnMenu == MENU_POWER_CUST;
    // Set back every frame before halfButtons may change it. A half's kind lasts only while its
    // button reports something, and the path and the confirm button otherwise use the whole
    // costume or power kind.
    g.frameKind = powerMode ? kCostumeFilePowerCust : kCostumeFileCostume;
    const bool dialog = costumeDialogShown();
    drawCreationScreenBase(kNavNone);
    if (!g.initialised) firstFrame();
    if (powerMode) halfButtons(dialog);
    avatarRotateButtons(512, 680, false, true);
    float bx = 200, by = 195;
    toScreen(&bx, &by);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    drawFadedBand(bx, by, 4, 300 * sx, 30 * sy, 190 * sx, kBandColour);
    ensureBlock();
    float nx = 512, ny = 150;
    toScreen(&nx, &ny);
    drawNamePlate(g.nameBlock, nx, ny);
    // This points into the name block's own text, so it is fetched anew each frame and must not be
    // kept across an edit.
    const char* name = costumeSaveTypedName();
    g_confirm.name = g_confirm.help = "SaveString";
    g_confirm.pictures[0] = "icon_costume_save";
    float cx = 512, cy = 255;
    toScreen(&cx, &cy);
    const bool disabled = dialog || !*name;
    // The button is drawn first and the disabled test comes after it, so a disabled button still
    // shows, at reduced alpha, but its click is dropped.
    if (drawCircularButton(&g_confirm, cx, cy, 5000, 1, disabled ? 0xFFFFFF55u : 0xFFFFFFFFu, kCircleBase, nullptr) ==
            kCreatorClicked &&
        !disabled)
        costumeFileSave(name, g.frameKind);
    print(localizedPrintf(powerMode ? "SavingPowerCust" : "SavingCostume"), 50, 120, kTitleScale);
    if (!*name) print(localizedPrintf("EnterNameHere"), 50, 150, 1);
    // Built as folder, slash, name, suffix and extra. With no name typed the path stops after the
    // slash.
    std::string path = std::string(costumeFileFolder(g.frameKind)) + "/";
    if (*name) path += std::string(name) + costumeFileSuffix(g.frameKind) + costumeFileExtra(g.frameKind);
    float px = 80, py = 200;
    toScreen(&px, &py);
    uiTextPrint(kUiFontDefault, px, py, 5001, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, path.c_str());
    g_back.name = "ReturnString";
    float ax = 55, ay = 741;
    toScreen(&ax, &ay);
    if (drawArrowTab(&g_back, ax, ay, 5000, 150, 0.55f, 0, kArrowLeft) == kCreatorClicked) {
        creatorPlaySound("N_Deselect");
        // A negative returnMenu, the value before any opening, leads back to the costume screen.
        start_menu(g.returnMenu >= 0 ? g.returnMenu : MENU_COSTUME);
    }
}

void costumeSaveInstall() { menuSetHandler(MENU_SAVECOSTUME, &saveCostumeMenu); }

void costumeSaveResetForTests() {
    // The block has to go before the state is overwritten, since g holds the only pointer to it
    // here.
    if (g.nameBlock) smfblock_Destroy(g.nameBlock);
    g = CostumeSaveScreen{};
    g_confirm = g_back = SelectionEntry{};
}
