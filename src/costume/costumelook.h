// The costume code's members of the entity's appearance services (entity/entlooksvc.h).
#pragma once

// Installs them: the costume's wire form and its NPC overrides, NPC costumes, applying a
// received costume, the body type's power palettes and the supergroup emblems.
void costumeLookInstall();
