# Compiler flags shared by every target: warnings, sanitizers, fuzzing instrumentation.
add_compile_options(-Wall -Wextra)
if(VTR_WERROR)
  add_compile_options(-Werror)
endif()

if(VTR_SANITIZE)
  add_compile_options(-fsanitize=${VTR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VTR_SANITIZE})
endif()

if(VTR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VTR_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Libraries get coverage instrumentation; only the fuzz programs link the libFuzzer driver.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debian's Release flags plus debug information for profiles and crash reports.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
