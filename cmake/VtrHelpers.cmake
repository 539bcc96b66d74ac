# Target helpers: a subsystem library is every source file under its folders, so adding a
# module never touches CMake; tests, benchmarks and fuzz programs are found the same way.

# vtr_library(<target> FOLDERS <dir>... [FLAT] [EXCLUDE <file>...] [LINKS <lib>...])
# FOLDERS are relative to src/. FLAT globs only the folders themselves, not their subfolders.
function(vtr_library target)
  cmake_parse_arguments(ARG "FLAT" "" "FOLDERS;EXCLUDE;LINKS" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    if(ARG_FLAT)
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp
                                        ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
    else()
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp
                                                ${CMAKE_SOURCE_DIR}/src/${folder}/*.c)
    endif()
    list(APPEND sources ${found})
    set_property(GLOBAL PROPERTY VTR_OWNER_${folder} ${target})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT sources)
    # A subsystem whose folder is still empty: an interface target keeps the link graph whole.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  else()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    if(VTR_TSAN_ONLY OR VTR_FUZZ)
      # Those builds compile only what their test or fuzz programs pull in.
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY VTR_ALL_LIBS ${target})
  # The program's wiring test asks which subsystem folders a program links.
  set_property(TARGET ${target} PROPERTY VTR_FOLDERS ${ARG_FOLDERS})
endfunction()

# The subsystem folders of src/ (first path components) in the link closure of a target.
function(vtr_linked_folders target out)
  set(seen)
  set(queue ${target})
  set(folders)
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(own ${t} VTR_FOLDERS)
    if(own)
      foreach(folder ${own})
        string(REGEX REPLACE "/.*" "" top ${folder})
        list(APPEND folders ${top})
      endforeach()
    endif()
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The library that owns a folder of src/ (tests/<folder> links it).
function(vtr_folder_owner folder out)
  get_property(owner GLOBAL PROPERTY VTR_OWNER_${folder})
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Every library, for programs (fuzz targets, benchmarks) that may reach any of them.
function(vtr_all_libraries out)
  get_property(libs GLOBAL PROPERTY VTR_ALL_LIBS)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# vtr_test_folder(<folder> [LINKS <lib>...]): tests/<folder>/*_test.cpp become one GoogleTest
# program linked with the library that owns src/<folder>. In the thread-sanitizer build only
# the files named *_threads_test.cpp are built, into a program whose tests carry the label tsan.
function(vtr_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  # A nested folder ("platform/media") names its program with underscores.
  string(REPLACE "/" "_" program ${folder})
  if(VTR_TSAN_ONLY)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_threads_test.cpp)
    set(name tsan_${program})
    set(label tsan)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    set(name test_${program})
    set(label asan)
  endif()
  if(NOT sources)
    return()
  endif()
  vtr_folder_owner(${folder} owner)
  if(NOT owner)
    message(FATAL_ERROR "tests/${folder} has no library: src/${folder} is not part of any target")
  endif()
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/programsetup.cpp)
  target_link_libraries(${name} PRIVATE ${owner} vtr_test_support ${ARG_LINKS}
                        GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Sanitizer options and the display rule travel inside the program (tests/support/
  # programsetup.cpp): list-valued test properties do not survive test discovery here.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 600)
  set(VTR_LAST_TEST_TARGET ${name} PARENT_SCOPE)
endfunction()

# vtr_gl_test_folder(<folder> [LINKS <lib>...]): tests/<folder>/gl/*_test.cpp become one
# GoogleTest program test_<folder>_gl whose tests carry the label gl: they draw with the real
# driver on a virtual X server (scripts/test.sh runs them under xvfb-run with Mesa's software
# rasteriser) and skip without a display. Not part of the thread-sanitizer build.
function(vtr_gl_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(VTR_TSAN_ONLY)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/gl/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" program ${folder})
  set(name test_${program}_gl)
  vtr_folder_owner(${folder} owner)
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/programsetup.cpp)
  target_link_libraries(${name} PRIVATE ${owner} vtr_gl_testkit ${ARG_LINKS} GTest::gtest_main GTest::gmock)
  # The driver's own buffers (Mesa, LLVM, Xlib) outlive the test at exit; only theirs are let go.
  target_compile_definitions(${name} PRIVATE VTR_GL_TEST_PROGRAM=1
    VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data" VTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl TIMEOUT 600)
endfunction()
