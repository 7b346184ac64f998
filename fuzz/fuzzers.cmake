# Included from the top level, where the generated scanners are known.
# libFuzzer targets: the scanners with the programs' reader and writer, no
# main.  ctest runs each for a bounded time, from a seed corpus made of the
# test fixtures; what it finds new goes to the build tree.  An input may
# take tens of seconds under the sanitizers and still be no hang: a TDL
# macro that calls itself expands up to its limit (4 MB of text, in half a
# second of the release build), each expansion read again as TDL, and
# the kov target reads each input as TDL three times.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KOV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()
set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

function(add_fuzzer name)
  add_executable(${name} ${ARGN} ${PROJECT_SOURCE_DIR}/driver/filter.cpp ${PROJECT_SOURCE_DIR}/driver/output_file.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/driver)
  target_compile_definitions(${name} PRIVATE FILTER_NO_MAIN)
  target_compile_options(${name} PRIVATE ${fuzz_flags})
  target_link_options(${name} PRIVATE ${fuzz_flags})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${KOV_FUZZ_SECONDS} -timeout=90 -rss_limit_mb=2048
                   -print_final_stats=1 -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/${name}-
                   ${corpus}
                   ${PROJECT_SOURCE_DIR}/tests/roundtrip ${PROJECT_SOURCE_DIR}/examples)
endfunction()

set(kov_units)
foreach(unit ${KOV_UNITS})
  list(APPEND kov_units ${PROJECT_SOURCE_DIR}/translator/${unit}.cpp)
endforeach()
add_fuzzer(kov_fuzz fuzz/kov_fuzz.cpp ${FLEX_kov_scanner_OUTPUTS} ${FLEX_kov_any_case_scanner_OUTPUTS}
           ${kov_units})
target_include_directories(kov_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/translator)
target_link_libraries(kov_fuzz PRIVATE Threads::Threads)
add_fuzzer(lower_fuzz fuzz/lower_fuzz.cpp ${FLEX_lower_scanner_OUTPUTS})
