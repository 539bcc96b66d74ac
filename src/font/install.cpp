#include "font/install.h"

#include "app/services.h"
#include "font/ttdebug.h"

void fontInstall() {
    FontServices fonts = svcFonts();
    fonts.clearSizeCache = &ttFlushInterfaceGlyphs;
    fonts.setTestMode = &ttDebugSetTestMode;
    svcSetFonts(fonts);
}
