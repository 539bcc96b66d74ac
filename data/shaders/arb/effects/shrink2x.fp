!!ARBfp1.0
# Full-screen pass "shrink2x". The average of the 2 x 2 source texels under the pixel: the step is half a source texel.
PARAM step = program.local[0];
TEMP a, b, t;
ADD t, fragment.texcoord[0], step;
TEX a, t, texture[0], 2D;
ADD t, fragment.texcoord[0], step.zyxw;
TEX b, t, texture[0], 2D;
ADD a, a, b;
ADD t, fragment.texcoord[0], step.xwzy;
TEX b, t, texture[0], 2D;
ADD a, a, b;
ADD t, fragment.texcoord[0], step.zwxy;
TEX b, t, texture[0], 2D;
ADD a, a, b;
MUL result.color, a, 0.25;
END
