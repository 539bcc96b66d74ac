!!ARBfp1.0
# Full-screen pass "simple_desaturate". The final pass into the window: desaturation.
PARAM desaturate = program.local[6];
TEMP c, b, z, t, d, l, g, m;
TEX c, fragment.texcoord[0], texture[0], 2D;
DP3 t.x, c, {0.299, 0.587, 0.114, 0};
LRP c.rgb, desaturate.x, t.x, c;
MOV c.a, 1;
MOV result.color, c;
END
