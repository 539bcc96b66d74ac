!!ARBfp1.0
# Full-screen pass "performanceTest".
TEMP c, s, t;
MOV c, program.env[0];
MOV result.color, c;
END
