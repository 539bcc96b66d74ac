!!ARBfp1.0
# Full-screen pass "lightAdaptation". The eye's luminance moves toward the measured one (unit 0) from the last (unit 1): all of the way
# in a second.
PARAM timeStep = program.local[3];
TEMP c, p, k;
TEX c, fragment.texcoord[0], texture[0], 2D;
TEX p, fragment.texcoord[1], texture[1], 2D;
MUL_SAT k.x, timeStep.x, 0.0333333;
LRP result.color, k.x, c, p;
END
