!!ARBfp1.0
# Full-screen pass "log".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
ADD c.x, c.x, 0.0001;
LG2 c.x, c.x;
MOV result.color, c;
END
