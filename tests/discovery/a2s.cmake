# The live A2S_INFO query: parser table, queries and batches against loopback servers, a whole load
# through the simulator, and the replay of the parser's fuzzing corpus.
lapwire_add_test(test_a2s_packet SOURCES test_a2s_packet.cpp LIBS lapwire_discovery)
lapwire_add_test(test_a2s_query SOURCES test_a2s_query.cpp LIBS lapwire_discovery)
lapwire_add_test(test_a2s_batch SOURCES test_a2s_batch.cpp LIBS lapwire_discovery lapwire_simulator)
lapwire_add_test(test_load_with_simulator SOURCES test_load_with_simulator.cpp LIBS lapwire_ui lapwire_simulator
                 TIMEOUT 180)

# The corpus replay is a plain program: the fuzz entry point plus a main that feeds it every file.
qt_add_executable(test_a2s_corpus_replay fuzz_a2s_parser.cpp test_a2s_corpus_replay.cpp)
target_link_libraries(test_a2s_corpus_replay PRIVATE lapwire_discovery lapwire_warnings)
target_compile_definitions(test_a2s_corpus_replay PRIVATE
  LAPWIRE_A2S_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/a2s_corpus")
set_target_properties(test_a2s_corpus_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME test_a2s_corpus_replay COMMAND test_a2s_corpus_replay)
set_tests_properties(test_a2s_corpus_replay PROPERTIES TIMEOUT 60)

# libFuzzer build of the parser (clang): CC=clang CXX=clang++ cmake -DLAPWIRE_FUZZ=ON, then
#   <build>/tests/fuzz_a2s_parser -jobs=1 -max_total_time=600 /tmp/a2s-new tests/discovery/a2s_corpus
# and fold what it found into the corpus with -merge=1 tests/discovery/a2s_corpus /tmp/a2s-new.
if(LAPWIRE_FUZZ)
  add_executable(fuzz_a2s_parser fuzz_a2s_parser.cpp ${CMAKE_SOURCE_DIR}/src/discovery/a2s_packet.cpp)
  target_include_directories(fuzz_a2s_parser PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(fuzz_a2s_parser PRIVATE Qt6::Core lapwire_warnings)
  target_compile_options(fuzz_a2s_parser PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(fuzz_a2s_parser PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(fuzz_a2s_parser PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
