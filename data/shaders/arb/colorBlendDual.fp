!!ARBfp1.0
# Linear fog from GL's fog state; switching fog off moves its range out of sight.
OPTION ARB_fog_linear;
#ifdef BIT_SHADOWMAP
OPTION ARB_fragment_program_shadow;
#endif
# ColorBlendDual: the detail layer tints between the two material constants; the base alpha
# blends the lit base with the lit base times the lit tint. The vertex colour counts four times,
# as on the ATI path.
TEMP base, layer, lit;
PARAM c3 = program.env[27];
TEX base, fragment.texcoord[0], texture[0], 2D;
TEX layer, fragment.texcoord[1], texture[1], 2D;
PARAM c4 = program.env[28];
TEMP tint;
LRP tint.rgb, layer, c3, c4;
MUL lit.rgb, fragment.color, base;
MUL lit.rgb, lit, 4;
MUL tint.rgb, fragment.color, tint;
MUL tint.rgb, tint, 4;
MUL tint.rgb, lit, tint;
LRP base.rgb, base.a, lit, tint;
MUL base.a, c3.a, layer.a;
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
