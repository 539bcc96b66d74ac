!!ARBfp1.0
# Full-screen pass "dofBloomFinal_desaturate". The final pass into the window: depth of field, tone mapping and bloom, desaturation.
PARAM expected = program.local[1];
PARAM range = program.local[4];
PARAM project = program.local[5];
PARAM desaturate = program.local[6];
TEMP c, b, z, t, d, l, g, m;
TEX c, fragment.texcoord[0], texture[0], 2D;
# Depth of field: the eye distance of the window depth picks the blur from the table.
TEX b, fragment.texcoord[1], texture[2], 2D;
TEX z, fragment.texcoord[0], texture[3], 2D;
MUL t.x, z.x, 2;
MAD t.y, -t.x, project.x, project.y;
ADD t.y, t.y, project.x;
ADD t.z, project.z, project.w;
MUL t.z, t.z, 0.5;
MAD t.w, z.x, project.z, -t.z;
RCP t.w, t.w;
MUL d.x, t.y, t.w;
ADD d.x, -d.x, -range.x;
MUL_SAT d.x, d.x, range.z;
TEX d, d, texture[4], 1D;
LRP c.rgb, d.x, b, c;
# Tone mapping toward the key over the eye's luminance, then the bright part of the bloom added.
TEX l, fragment.texcoord[1], texture[1], 2D;
TEX g, fragment.texcoord[1], texture[2], 2D;
MAX t.x, l.x, 0.05;
RCP t.x, t.x;
MUL t.x, t.x, expected.x;
MUL m, c, t.x;
ADD t, m, 1;
RCP t.x, t.x;
RCP t.y, t.y;
RCP t.z, t.z;
MUL m.rgb, m, t;
LRP c.rgb, expected.y, m, c;
MUL g, g, g;
MAD_SAT c.rgb, g, expected.z, c;
DP3 t.x, c, {0.299, 0.587, 0.114, 0};
LRP c.rgb, desaturate.x, t.x, c;
MOV c.a, 1;
MOV result.color, c;
END
