/*
 * Forwards view requests to the installed hooks and keeps each view's created and inList flags in
 * step with the answers, so repeated adds and removes do nothing.
 */
#include "renderer/rdrview.h"
#include "core/standin.h"

RdrViewHooks& rdrViewHooks() {
    static RdrViewHooks h;
    return h;
}

RdrFrameInputs& rdrFrameInputs() {
    static RdrFrameInputs f;
    return f;
}

bool rdrViewCreate(RdrView* view) {
    view->created = VTR_CALL_HOOK(rdrViewHooks(), create, view);
    return view->created;
}

void rdrViewDestroy(RdrView* view) {
    // Taken off the list first, while the record that the destroy hook frees still exists.
    rdrViewRemove(view);
    if (view->created && VTR_HOOK_INSTALLED(rdrViewHooks(), destroy)) rdrViewHooks().destroy(view);
    view->created = false;
}

void rdrViewAdd(RdrView* view) {
    if (view->inList) return;
    view->inList = VTR_CALL_HOOK(rdrViewHooks(), add, view);
}

void rdrViewRemove(RdrView* view) {
    if (!view->inList) return;
    VTR_CALL_HOOK(rdrViewHooks(), remove, view);
    view->inList = false;
}
