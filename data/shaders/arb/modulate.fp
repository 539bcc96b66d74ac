!!ARBfp1.0
# Linear fog from GL's fog state; switching fog off moves its range out of sight.
OPTION ARB_fog_linear;
#ifdef BIT_SHADOWMAP
OPTION ARB_fragment_program_shadow;
#endif
# Modulate: the base texture times the vertex colour.
TEMP base, layer;
TEX base, fragment.texcoord[0], texture[0], 2D;
#ifdef BIT_HIGH_QUALITY
MUL base.rgb, base, 1.0;
#endif
#ifdef BIT_SHADOWMAP
#include "shaders/cgfx/shadowlookup.cgh"
MUL base.rgb, base, shadowLit.x;
#endif
#ifdef BIT_CUBEMAP
TEX layer, fragment.texcoord[4], texture[6], CUBE;
LRP base.rgb, 0.2, layer, base;
#endif
MUL result.color, base, fragment.color;
END
