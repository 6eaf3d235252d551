# A libFuzzer entry point is built twice. In every build it is linked with a small main that
# replays its checked-in corpus, as a test, so that every input found once stays fixed. In the
# `fuzz` preset (clang, LAPWIRE_FUZZ=ON) every library is compiled with coverage and the
# sanitizers (see the top CMakeLists.txt), and the entry point is linked against the same
# libraries as its replay to become the fuzzer itself; `fuzz_<name>_run`, a test of that build,
# runs it briefly from a copy of its corpus (./test does). Fuzzing longer, then folding the
# findings into the corpus:
#   build/fuzz/tests/fuzz_<name> -jobs=1 -max_total_time=1200 -timeout=1 /tmp/<name>-new <corpus>
#   build/fuzz/tests/fuzz_<name> -merge=1 <corpus> /tmp/<name>-new
# FUZZ_ARGS: options the fuzzer always runs with (-max_len=..., for one).
set(LAPWIRE_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz_<name>_run test fuzzes")
if(LAPWIRE_FUZZ AND NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
endif()

function(lapwire_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "ENTRY;CORPUS" "LIBS;FUZZ_ARGS" ${ARGN})
  if(LAPWIRE_FUZZ)
    add_executable(fuzz_${name} ${ARG_ENTRY})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} lapwire_build_options)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_dependencies(fuzz_targets fuzz_${name})
    add_test(NAME fuzz_${name}_run
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/run_fuzzer.sh $<TARGET_FILE:fuzz_${name}> ${ARG_CORPUS}
                     ${CMAKE_BINARY_DIR}/fuzz-findings ${LAPWIRE_FUZZ_SECONDS} ${ARG_FUZZ_ARGS})
    math(EXPR timeout "${LAPWIRE_FUZZ_SECONDS} + 120")
    set_tests_properties(fuzz_${name}_run PROPERTIES TIMEOUT ${timeout} LABELS fuzz)
    return()
  endif()

  set(replay test_${name}_corpus_replay)
  qt_add_executable(${replay} ${ARG_ENTRY} ${CMAKE_SOURCE_DIR}/tests/support/corpus_replay_main.cpp)
  target_include_directories(${replay} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${replay} PRIVATE ${ARG_LIBS} lapwire_build_options)
  target_compile_definitions(${replay} PRIVATE LAPWIRE_CORPUS_DIR="${ARG_CORPUS}")
  set_target_properties(${replay} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${replay} COMMAND ${replay})
  set_tests_properties(${replay} PROPERTIES TIMEOUT 120)
endfunction()
