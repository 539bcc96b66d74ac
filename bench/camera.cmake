# Embree 3 (libembree-dev) casts the camera search's rays against the same city; the city is
# built with the graphics tests' mesh world (its meshes check their triangles with GoogleTest).
find_package(embree 3 REQUIRED)
find_package(GTest REQUIRED)
target_sources(bench_camera PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/worldkit.cpp)
target_include_directories(bench_camera PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_camera PRIVATE embree GTest::gtest)
