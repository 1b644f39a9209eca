# Shared settings of every target: warnings as errors, sanitizers, the project root as include root.

add_library(talvik_options INTERFACE)
target_compile_options(talvik_options INTERFACE -Wall -Wextra -Werror)
target_include_directories(talvik_options INTERFACE ${PROJECT_SOURCE_DIR})
# A Release program keeps only the functions and data it can reach: every page of code the program maps stays resident
# once touched, and the static libraries carry much that one program never calls.
target_compile_options(talvik_options INTERFACE $<$<CONFIG:Release>:-ffunction-sections -fdata-sections>)
target_link_options(talvik_options INTERFACE $<$<CONFIG:Release>:-Wl,--gc-sections>)
if(TALVIK_SANITIZE OR TALVIK_FUZZ)
  target_compile_options(talvik_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(talvik_options INTERFACE -fsanitize=address,undefined)
endif()
if(TALVIK_TSAN)
  if(TALVIK_SANITIZE)
    message(FATAL_ERROR "TALVIK_TSAN and TALVIK_SANITIZE exclude each other: ThreadSanitizer cannot run beside "
                        "AddressSanitizer")
  endif()
  # GCC warns wherever a std::atomic_thread_fence is used (the buffer pool has one), since ThreadSanitizer does not
  # follow fences; the warning stays visible without failing the build.
  target_compile_options(talvik_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-error=tsan)
  target_link_options(talvik_options INTERFACE -fsanitize=thread)
endif()
# The fuzzers steer by the coverage of every library, so all of them are instrumented; only the fuzz targets
# themselves link libFuzzer's driver.
if(TALVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALVIK_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  target_compile_options(talvik_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# talvik_sources(<out> <excluded subfolders>): every source file below the current folder but those excluded.
function(talvik_sources out excluded)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subfolder IN LISTS excluded)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# talvik_library(<name> [DEPS <targets>...] [EXCLUDE <subfolders>...]): the static library of one folder, from
# every source file below it except those of the excluded subfolders (which build libraries of their own).
function(talvik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  talvik_sources(sources "${ARG_EXCLUDE}")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC talvik_options ${ARG_DEPS})
endfunction()

# talvik_test(<name> [DEPS <targets>...] [EXCLUDE <subfolders>...]): the one test executable of a library,
# every test case registered with ctest.
function(talvik_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  talvik_sources(sources "${ARG_EXCLUDE}")
  add_executable(${name}_tests ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerSuppressions.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/SanitizerSuppressions.cpp TARGET_DIRECTORY ${name}_tests
    PROPERTIES COMPILE_DEFINITIONS
    TALVIK_UBSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/support/UndefinedBehaviorSuppressions.txt")
  target_link_libraries(${name}_tests PRIVATE ${name} talvik_test_support ${ARG_DEPS} GTest::gmock_main)
  # A test executable compiles its files eight to a unit: each test file instantiates much the same gtest and gmock
  # templates, and compiled apart they took three times the processor time. Names at a test file's namespace scope
  # must therefore be unique within its executable.
  set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # Listing a sanitized test program's cases took more than the default 5 s on a loaded machine, which failed the run.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endfunction()
