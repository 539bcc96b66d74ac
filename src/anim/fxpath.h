// FX names as data files give them: a path cut to the part after "/FX/", leading slashes
// dropped.
#pragma once

// A pointer into path; the whole path (without leading slashes) when it holds no "/FX/".
const char* fxPathCut(const char* path);
