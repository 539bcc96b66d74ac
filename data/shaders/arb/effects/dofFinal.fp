!!ARBfp1.0
# Full-screen pass "dofFinal".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
TEX s, fragment.texcoord[0], texture[1], 2D;
LRP c, c.a, s, c;
MOV result.color, c;
END
