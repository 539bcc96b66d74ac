#include "font/install.h"

#include "app/services.h"
#include "font/ttsize.h"

void fontInstall() {
    FontServices fonts = svcFonts();
    fonts.clearSizeCache = &ttFontFlushDimensions;
    svcSetFonts(fonts);
}
