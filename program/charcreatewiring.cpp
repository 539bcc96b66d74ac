// The program's wiring of character creation to the front end: character select resets the
// creation state (a male body to start with), the skin change refreshes the creation colours, the
// name field reads the player's base titles, the power information panels take the creator's
// frames, the power step shows the HUD's power information panel, and the costume screen's critter
// flow shows the front end's critter steps as its step bar.
#include <algorithm>
#include <iterator>

#include "app/subsystems.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/namecheck.h"
#include "charcreate/powerstep.h"
#include "charcreate/register.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "frontend/crittersteps.h"
#include "frontend/login.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/powerinfopanel.h"
#include "hud/powerswindow.h"
#include "social/titles.h"
#include "ui/uimenu.h"

namespace {

// The player's "Base" title entry of that index, from the title list that applies to the player.
bool baseTitle(int index, BaseTitle* out) {
    const TitleList* list = titleListFor(entPlayerPtr());
    if (!list || index < 0) return false;
    for (int i = 0; i < eaSize(&list->sections); ++i) {
        const TitleSection* s = list->sections[i];
        if (!s->name || !nocase::equal(s->name, "Base") || index >= eaSize(&s->titles)) continue;
        out->title = s->titles[index];
        out->choose = index < eaSize(&s->chooseList) ? s->chooseList[index] : s->titles[index];
        out->gender = index < eaSize(&s->gender) ? s->gender[index] : 0;
        out->attachArticle = index < eaSize(&s->attachArticle) ? s->attachArticle[index] : 0;
        return true;
    }
    return false;
}

// The critter editor's step bar: the front end's critter steps; the costume step enters and
// leaves the costume screen.
CreationNavBar* critterStepBar() {
    static CreationNavBar bar = [] {
        CreationNavBar b{};
        const CritterStepList* list = critterStepsGet();
        for (int i = 0; i < eaSize(&list->steps); ++i) {
            const CritterStep* from = list->steps[i];
            CreationNavStep step{};
            step.menu = from->menu;
            std::copy(std::begin(from->titleKey), std::end(from->titleKey), step.labels);
            if (from->menu == MENU_COSTUME) {
                step.onEnter = [] {
                    costumeScreenEnter();
                    costumeScreenEnterCritter();
                };
                step.onLeave = &costumeScreenLeave;
            }
            b.steps.push_back(step);
        }
        b.current = -1;
        return b;
    }();
    return &bar;
}

void charCreateWiringInstall() {
    CostumeCritterHooks critter;
    critter.stepBar = &critterStepBar;
    critter.editId = [] { return critterStepsGet()->editId; };
    costumeSetCritterHooks(critter);
    LoginCreationHooks hooks;
    hooks.reset = [] {
        creationReset();
        creation().bodyType = 1;
    };
    hooks.applySkinColours = &uiSetSkinColors;
    // A skin change that asks for it resets the player's costume in the editor.
    hooks.resetCostumeEditor = [] { costumeReset(true); };
    // A new creation: the costume editor forgets its state, so the costume screen starts afresh.
    hooks.setCostumeEditorFlag = [](int on) {
        if (on) costumeEditorReset();
    };
    loginSetCreationHooks(hooks);
    NameTitleHooks titles = nameTitleHooks();
    titles.baseTitle = &baseTitle;
    nameSetTitleHooks(titles);
    // The creator's power information sits in the creator's description frame, faded with it.
    HudHooks hud = hudHooks();
    hud.descriptionFrame = [](float x, float y, float z, float width, float height, float fade) {
        drawDescriptionFrame(x, y, z, width, height, kDescClosed, 0, fade, 0.5f, 0);
    };
    // The level-up and respecification screens' power information sits in the small blue frame
    // over a translucent black fill.
    hud.powerPanelFrame = [](float x, float y, float z, float width, float height) {
        drawBlueFrame(kBlueFrame12, x, y, z, width, height, 0xFFFFFFFFu, 0x00000088u);
    };
    // The creator's panel fades in with the power step's information panel.
    hud.creatorFade = [] { return powerStep().infoFade; };
    hudSetHooks(hud);
    // The power step's information panel is the HUD's, in its creator layout.
    CreatorPowerInfoHooks info;
    info.drawPanel = &drawPowerInfoPanelCreator;
    info.setLevel = &powerInfoSetLevel;
    info.setClass = &powerInfoSetClassDef;
    creatorSetPowerInfoHooks(info);
    // Registration: the strict name rules, and a new Mastermind's pet commands in its tray.
    RegisterHooks registration;
    registration.nameCheck = &nameValidateLimited;
    registration.fileNameIllegal = &nameHasIllegalChars;
    registration.isMastermind = &entityIsMastermind;
    registration.petCommand = [](int index, TrayObj* out) {
        if (index >= 0 && index < kPetCommandPowers) pseudoPowerTrayObj(&powersWindowPetCommands()[index], out);
    };
    registerSetHooks(registration);
}

}  // namespace

extern "C" const bool vtrSubsystemCharCreateWiring =
    (appRegisterSubsystem("charcreate wiring", 26, &charCreateWiringInstall), true);
