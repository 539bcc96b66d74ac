!!ARBfp1.0
# Full-screen pass "tonemap".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
ADD s, c, 1;
RCP s.x, s.x;
MUL c.rgb, c, s.x;
MOV result.color, c;
END
