// Where the draws' settings (rtModelSettings) come from: the reflection menu's Fresnel and
// override variables, the feature words in force, and the shell's console variables the
// renderer points at. Each lighting command (render command 77) takes them over, so a change
// shows from the next view on.
#pragma once

#include <cstdint>

struct RtModelSettingsSource {
    const int32_t* shadowvol = nullptr;
    const int32_t* stippleFadeMode = nullptr;
    const int32_t* singleDrawcallFullModels = nullptr;
    const int32_t* specularColorMode = nullptr;
};
RtModelSettingsSource& rtModelSettingsSource();

// Copies the sources into rtModelSettings(); does nothing until the renderer installed a source.
void rtModelSettingsRefresh();
