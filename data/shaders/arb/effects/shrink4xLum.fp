!!ARBfp1.0
# Full-screen pass "shrink4xLum".
TEMP c, s, t;
TEX c, fragment.texcoord[0], texture[0], 2D;
DP3 c, c, {0.299, 0.587, 0.114, 0};
MOV result.color, c;
END
