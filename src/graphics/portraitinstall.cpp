// The members the portraits and image capture fill: the main loop's per-frame headshot step,
// the console's "headshot_clear", "clear_mm_thumb_cache", "makemaptextures" and
// "batch_create_map_images", and the world's map-picture step.
#include "app/cmddebug.h"
#include "app/services.h"
#include "graphics/imagecapture.h"
#include "graphics/portraits.h"
#include "world/maploader.h"
#include "world/worldservices.h"

void portraitInstall() {
    AnimationServices anim = svcAnimation();
    anim.headshots = &seqProcessRequestedHeadshots;
    svcSetAnimation(anim);

    DevCmdServices dev = devCmdServices();
    dev.headshotClear = &seqClearHeadshotCache;
    dev.makeMapTextures = &imageCaptureCurrentMapTextures;
    dev.mmThumbClear = &seqClearMMThumbCache;
    dev.batchMapImages = &groupBinMapImages;
    devCmdSetServices(dev);

    WorldGraphicsServices world = worldSvcGraphics();
    world.mapImage = &imageCaptureMapImage;
    worldSvcSetGraphics(world);
}
