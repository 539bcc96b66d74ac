// Start-up wiring of screenshots, buffer dumps, the detached camera and the image server.
#pragma once

void gfxPeripheryInstall();
