# The invented power definitions of the HUD tests.
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
