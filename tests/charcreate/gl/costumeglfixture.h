// What the costume editor's GL tests share: flat art sized and coloured by kind (the backdrop
// dark, selected pictures dark red, tab layers by their number, everything else white for the
// code to tint), the editor's invented menu and the edited player, and the creator's state back
// at its start.
#pragma once

#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollselector.h"

#include <string>

namespace costumegltest {

using namespace uitest;

inline bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Sizes by kind of art; the backdrop dark, selected pictures dark red, tab layers by their
// number, everything else flat white (tinted by the code).
inline std::pair<int, int> sizeOf(const std::string& name) {
    if (name == "background.tga") return {1024, 768};
    if (startsWith(name, "selectiontab")) return {16, 56};
    if (startsWith(name, "circulartab")) return {48, 48};
    if (startsWith(name, "icon_")) return {32, 32};
    if (startsWith(name, "des") || startsWith(name, "globalframe")) return {12, 12};
    return {8, 8};
}
inline uint32_t colourOf(const std::string& name) {
    if (name == "background.tga") return 0x101010ffu;
    if (startsWith(name, "icon_") && name.find("_1") != std::string::npos) return 0x801010ffu;
    if (startsWith(name, "selectiontab")) return name.find("frame") != std::string::npos ? 0xc0c0c0ffu : 0x909090ffu;
    return 0xffffffffu;
}

class CostumeEditorGl : public uigl::GlUi<ArtFixture> {
protected:
    static inline CostumeEditorGl* current = nullptr;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        startScreen(MENU_COSTUME);
        uiArtSetLookup([](const char* raw) -> AtlasTex* {
            const std::string name = raw ? raw : "";
            if (!artBook().sizes.count(name)) artBook().sizes[name] = sizeOf(name);
            AtlasTex* tex = fakeArt(raw);
            if (tex && !tex->data && current) current->paint(tex, colourOf(name));
            return tex;
        });
        g_editNpc = 0;
        costume_ResetKeysForTests();
        ASSERT_TRUE(editorkit::loadEditorMenus());
        entResetForTests();
        player_ = editorkit::newEditedPlayer();
        player_.me->pl->costumes[0] = player_.costume;
        player_.me->pl->curCostume = 0;
        creationResetForTests();
        creatorWidgetsResetForTests();
        creatorFramesResetForTests();
        costumeModelResetForTests();
        costumeColorsResetForTests();
        costumeScreenResetForTests();
        previewCameraResetForTests();
        scrollSelectorsResetForTests();
        TIMESTEP = 1;
        startMore();
    }
    // What a derived suite adds after the editor is ready, and takes away before it goes.
    virtual void startMore() {}
    virtual void stopMore() {}
    void TearDown() override {
        if (ready()) {
            stopMore();
            costumeScreenResetForTests();
            costumeModelResetForTests();
            costumeColorsResetForTests();
            creationResetForTests();
            creatorWidgetsResetForTests();
            creatorFramesResetForTests();
            editorkit::clearEditedPlayer(player_);
        }
        current = nullptr;
        GlUi::TearDown();
    }
    editorkit::EditedPlayer player_;
    vtrtest::ErrorCapture quiet;  // the menus' checks report what the invented menu leaves out
};

}  // namespace costumegltest
