!!ARBfp1.0
# Linear fog from GL's fog state; switching fog off moves its range out of sight.
OPTION ARB_fog_linear;
#ifdef BIT_SHADOWMAP
OPTION ARB_fragment_program_shadow;
#endif
# Multiply: the base texture times the multiply layer, doubled, lit with the vertex colour
# counted four times, as on the ATI path.
TEMP base, layer, lit;
PARAM c3 = program.env[27];
TEX base, fragment.texcoord[0], texture[0], 2D;
TEX layer, fragment.texcoord[1], texture[1], 2D;
MUL lit.rgb, base, layer;
MUL lit.rgb, lit, 2;
MUL lit.a, c3.a, layer.a;
MUL lit.rgb, lit, fragment.color;
MUL base.rgb, lit, 4;
MUL base.a, lit.a, base.a;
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
