!!ARBfp1.0
# Full-screen pass "shrink4xExp".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
EX2 c.x, c.x;
MOV result.color, c;
END
