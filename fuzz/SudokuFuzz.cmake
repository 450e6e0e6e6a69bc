# libFuzzer harnesses: clang only, and each built from exactly the sources it needs, because
# clang 14 cannot build the game's coroutine files ("Cannot represent a difference across
# sections").
#
#   sudoku_add_fuzzer(NAME SOURCES file... CORPUS dir [RUNS n] [LIBRARIES lib...] [DEFINITIONS def...])
#
# builds NAME, adds it to the `fuzzers` target and adds a CTest test of the same name that runs it
# for RUNS inputs (SUDOKU_FUZZ_RUNS by default) over the seed corpus in CORPUS. Inputs it finds go
# to a folder in the build tree; the seed corpus in the sources is only read.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "SUDOKU_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()

set(SUDOKU_FUZZ_RUNS 3000 CACHE STRING "Inputs each fuzzer runs under CTest")
set(SUDOKU_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

if(NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()

function(sudoku_add_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "CORPUS;RUNS" "SOURCES;LIBRARIES;DEFINITIONS")
  if(NOT FUZZ_SOURCES OR NOT FUZZ_CORPUS)
    message(FATAL_ERROR "sudoku_add_fuzzer(${name}) needs SOURCES and CORPUS")
  endif()
  if(NOT FUZZ_RUNS)
    set(FUZZ_RUNS ${SUDOKU_FUZZ_RUNS})
  endif()
  get_filename_component(corpus ${FUZZ_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  add_executable(${name} EXCLUDE_FROM_ALL ${FUZZ_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${SUDOKU_FUZZ_FLAGS} -g)
  target_link_options(${name} PRIVATE ${SUDOKU_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
  target_compile_definitions(${name} PRIVATE ${FUZZ_DEFINITIONS})
  add_dependencies(fuzzers ${name})

  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> -runs=${FUZZ_RUNS} -seed=1 ${found} ${corpus})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
