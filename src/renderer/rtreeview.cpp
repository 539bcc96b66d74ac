/*
 * Keeps one view record and one option set; a reset assigns defaults in place, so references stay
 * valid.
 */
#include "renderer/rtreeview.h"

RdrTreeView& rdrTreeView() {
    static RdrTreeView view;
    return view;
}

RdrTreeOptions& rdrTreeOptions() {
    static RdrTreeOptions options;
    return options;
}

void rdrTreeViewReset() {
    rdrTreeView() = RdrTreeView{};
    rdrTreeOptions() = RdrTreeOptions{};
}
