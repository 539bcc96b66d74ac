!!ARBfp1.0
# Full-screen pass "hblur".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
ADD t, fragment.texcoord[0], {0.01, 0, 0, 0};
TEX s, t, texture[0], 2D;
LRP c, 0.5, c, s;
MOV result.color, c;
END
