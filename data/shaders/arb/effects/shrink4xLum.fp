!!ARBfp1.0
# Full-screen pass "shrink4xLum". The mean luminance of the pixel's footprint: four filtered taps a quarter of it from the centre.
PARAM step = program.local[0];
TEMP a, b, s, t, l;
MUL s, step.xyxy, {2, 2, -2, -2};
ADD t, fragment.texcoord[0], s;
TEX b, t, texture[0], 2D;
DP3 l.x, b, {0.299, 0.587, 0.114, 0};
ADD t, fragment.texcoord[0], s.zyxw;
TEX b, t, texture[0], 2D;
DP3 l.y, b, {0.299, 0.587, 0.114, 0};
ADD t, fragment.texcoord[0], s.xwzy;
TEX b, t, texture[0], 2D;
DP3 l.z, b, {0.299, 0.587, 0.114, 0};
ADD t, fragment.texcoord[0], s.zwxy;
TEX b, t, texture[0], 2D;
DP3 l.w, b, {0.299, 0.587, 0.114, 0};
DP4 l.x, l, {0.25, 0.25, 0.25, 0.25};
MOV result.color, l.x;
END
