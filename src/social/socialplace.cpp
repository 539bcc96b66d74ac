// The placement the social windows draw at.
#include "social/socialplace.h"

#include "ui/uiwindows.h"

// Reads a window's dimensions only while its mode is open or growing, and turns a zero, negative
// or NaN scale into 1.
bool socialWindowPlaced(int id, SocialPlacement* p) {
    const int mode = windowGetMode(id);
    if (mode != kWdwOpen && mode != kWdwGrowing) return false;
    if (!windowGetDims(id, &p->x, &p->y, &p->z, &p->width, &p->height, &p->scale, &p->colour, &p->back)) return false;
    if (!(p->scale > 0)) p->scale = 1;
    return true;
}
