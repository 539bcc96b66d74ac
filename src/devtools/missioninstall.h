// The mission tools' start-up install: mission control's display and the mission generator window.
#pragma once

void missionToolsInstall();
