// Vector literals for tests: V3{1, 2, 3} goes where a Vec3 argument is expected.
#pragma once

struct V2 {
    float v[2];
    operator const float*() const { return v; }
};

struct V3 {
    float v[3];
    operator const float*() const { return v; }
};
