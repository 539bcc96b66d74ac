!!ARBfp1.0
# Full-screen pass "brightpass".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
SUB c, c, 0.8;
MAX c, c, 0;
MOV result.color, c;
END
