!!ARBfp1.0
# Linear fog from GL's fog state; switching fog off moves its range out of sight.
OPTION ARB_fog_linear;
#ifdef BIT_SHADOWMAP
OPTION ARB_fragment_program_shadow;
#endif
# AddGlow: the base (its alpha blends towards the material constant) lit, plus the secondary
# colour, then the glow layer added. The vertex colour counts four times, as on the ATI path.
TEMP base, layer, lit;
PARAM c3 = program.env[27];
TEX base, fragment.texcoord[0], texture[0], 2D;
TEX layer, fragment.texcoord[1], texture[1], 2D;
LRP lit.rgb, base.a, base, c3;
MUL lit.rgb, fragment.color, lit;
MUL lit.rgb, lit, 4;
ADD_SAT lit.rgb, lit, fragment.color.secondary;
ADD base.rgb, lit, layer;
MOV base.a, c3.a;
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
MOV result.color, base;
END
