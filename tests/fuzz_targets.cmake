# A libFuzzer entry point is built twice. In every build it is linked with a small main that
# replays its checked-in corpus, as a test, so that every input found once stays fixed. With
# LAPWIRE_FUZZ=ON (clang) it becomes the fuzzer itself, with the code under test compiled into it
# so that coverage and the sanitizers reach it. Fuzzing, then folding the findings into the corpus:
#   <build>/tests/fuzz_<name> -jobs=1 -max_total_time=1200 -timeout=1 /tmp/<name>-new <corpus>
#   <build>/tests/fuzz_<name> -merge=1 <corpus> /tmp/<name>-new
function(lapwire_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "ENTRY;CORPUS" "LIBS;FUZZ_SOURCES;FUZZ_LIBS" ${ARGN})
  set(replay test_${name}_corpus_replay)
  qt_add_executable(${replay} ${ARG_ENTRY} ${CMAKE_SOURCE_DIR}/tests/support/corpus_replay_main.cpp)
  target_include_directories(${replay} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${replay} PRIVATE ${ARG_LIBS} lapwire_warnings)
  target_compile_definitions(${replay} PRIVATE LAPWIRE_CORPUS_DIR="${ARG_CORPUS}")
  set_target_properties(${replay} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${replay} COMMAND ${replay})
  set_tests_properties(${replay} PROPERTIES TIMEOUT 120)

  if(LAPWIRE_FUZZ)
    add_executable(fuzz_${name} ${ARG_ENTRY} ${ARG_FUZZ_SOURCES})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(fuzz_${name} PRIVATE Qt6::Core nlohmann_json::nlohmann_json ${ARG_FUZZ_LIBS}
                          lapwire_warnings)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined
                           -fno-sanitize-recover=undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
endfunction()
