// Start-up wiring of the effects with the costumes and player movement, which the effects may
// not reach: a costume part's effect is hidden by its definition's flags, and following a clicked
// point shows the click indicator effect there.
#include "app/subsystems.h"
#include "costume/costumeapply.h"
#include "fx/fxengine.h"
#include "fx/fxinfo.h"
#include "movement/follow.h"
#include "system/mathutil.h"

namespace {

constexpr const char* kClickIndicatorFx = "GENERIC/ClickSelection.fx";

void fxWiringInstall() {
    CostumeApplyHooks apply = costumeApplyHooks();
    apply.fxHidden = [](const char* fxName, int flags) {
        const FxInfo* info = fxName ? fxGetFxInfo(fxName) : nullptr;
        return info && fxInfoHasFlags(info, uint32_t(flags));
    };
    costumeApplySetHooks(apply);

    FollowHooks follow = followHooks();
    follow.indicatorCreate = [](const Vec3 pos) -> int {
        FxParams params;
        fxInitFxParams(&params);
        copyVec3(params.keys[0].matrix[3], pos);
        params.keyCount = 1;
        return int(fxCreate(&params, kClickIndicatorFx));
    };
    follow.indicatorFade = [](int handle) { fxDelete(uint32_t(handle), false); };
    follow.indicatorDelete = [](int handle) { fxDelete(uint32_t(handle), true); };
    followSetHooks(follow);
}

}  // namespace

// After the graphics frame, whose install starts the effect engine.
extern "C" const bool vtrSubsystemFxWiring = (appRegisterSubsystem("effects wiring", 17, &fxWiringInstall), true);
