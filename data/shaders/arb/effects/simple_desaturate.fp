!!ARBfp1.0
# Full-screen pass "simple_desaturate".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
DP3 s.x, c, {0.299, 0.587, 0.114, 0};
LRP c.rgb, program.env[1].x, s.x, c;
MOV result.color, c;
END
