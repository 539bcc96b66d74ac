!!ARBfp1.0
# Full-screen pass "hblur". A 1-4-6-4-1 blur along x, a source texel a tap.
PARAM step = program.local[0];
TEMP c, a, o, t;
MUL o, step, {1, 0, 0, 0};
TEX c, fragment.texcoord[0], texture[0], 2D;
MUL c, c, 0.375;
ADD t, fragment.texcoord[0], o;
TEX a, t, texture[0], 2D;
MAD c, a, 0.25, c;
SUB t, fragment.texcoord[0], o;
TEX a, t, texture[0], 2D;
MAD c, a, 0.25, c;
MAD t, o, 2, fragment.texcoord[0];
TEX a, t, texture[0], 2D;
MAD c, a, 0.0625, c;
MAD t, o, -2, fragment.texcoord[0];
TEX a, t, texture[0], 2D;
MAD c, a, 0.0625, c;
MOV result.color, c;
END
