!!ARBfp1.0
# Full-screen pass "tonemap2".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
TEX s, fragment.texcoord[1], texture[1], 2D;
ADD c, c, s;
MOV result.color, c;
END
