!!ARBfp1.0
# Full-screen pass "lightAdaptation".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
TEX s, fragment.texcoord[0], texture[1], 2D;
LRP c, 0.05, c, s;
MOV result.color, c;
END
