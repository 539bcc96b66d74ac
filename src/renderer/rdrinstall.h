// The renderer's start-up install (registered with the shell; tests call it themselves).
#pragma once

void rendererInstall();
// The render path decision's and the frame state's members (part of rendererInstall).
void rendererPathInstall();
// Model drawing's hooks and switches (part of rendererInstall).
void rendererModelInstall();
// The cube maps' and reflections' menus and settings (part of rendererInstall).
void rendererReflectionInstall();
