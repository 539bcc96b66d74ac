!!ARBfp1.0
# Full-screen pass "shrink4x". The average of the 4 x 4 source texels under the pixel: four filtered taps a texel from the centre.
PARAM step = program.local[0];
TEMP a, b, s, t;
ADD s, step, step;
ADD t, fragment.texcoord[0], s;
TEX a, t, texture[0], 2D;
ADD t, fragment.texcoord[0], s.zyxw;
TEX b, t, texture[0], 2D;
ADD a, a, b;
ADD t, fragment.texcoord[0], s.xwzy;
TEX b, t, texture[0], 2D;
ADD a, a, b;
ADD t, fragment.texcoord[0], s.zwxy;
TEX b, t, texture[0], 2D;
ADD a, a, b;
MUL result.color, a, 0.25;
END
