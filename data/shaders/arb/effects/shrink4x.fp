!!ARBfp1.0
# Full-screen pass "shrink4x".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
MOV result.color, c;
END
