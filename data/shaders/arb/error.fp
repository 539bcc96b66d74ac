!!ARBfp1.0
# Drawn in place of a program that failed to build: plain magenta.
MOV result.color, {1, 0, 1, 1};
END
