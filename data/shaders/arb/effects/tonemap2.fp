!!ARBfp1.0
# Full-screen pass "tonemap2". The final pass into the window: tone mapping and bloom.
PARAM expected = program.local[1];
TEMP c, b, z, t, d, l, g, m;
TEX c, fragment.texcoord[0], texture[0], 2D;
# Tone mapping toward the key over the eye's luminance, then the bright part of the bloom added.
TEX l, fragment.texcoord[1], texture[1], 2D;
TEX g, fragment.texcoord[1], texture[2], 2D;
MAX t.x, l.x, 0.05;
RCP t.x, t.x;
MUL t.x, t.x, expected.x;
MUL m, c, t.x;
ADD t, m, 1;
RCP t.x, t.x;
RCP t.y, t.y;
RCP t.z, t.z;
MUL m.rgb, m, t;
LRP c.rgb, expected.y, m, c;
MUL g, g, g;
MAD_SAT c.rgb, g, expected.z, c;
MOV c.a, 1;
MOV result.color, c;
END
