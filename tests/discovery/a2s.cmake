# The live A2S_INFO query: parser table, queries and batches against loopback servers, and the
# replay of the parser's fuzzing corpus.
lapwire_add_test(test_a2s_packet SOURCES test_a2s_packet.cpp LIBS lapwire_discovery)
lapwire_add_test(test_a2s_query SOURCES test_a2s_query.cpp LIBS lapwire_discovery)
lapwire_add_test(test_a2s_batch SOURCES test_a2s_batch.cpp LIBS lapwire_discovery lapwire_simulator)

# The parser's fuzz entry point: replayed over its corpus by ./test, a libFuzzer target with
# LAPWIRE_FUZZ=ON (see tests/fuzz_targets.cmake for running and merging).
lapwire_add_fuzz_target(a2s_parser
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_a2s_parser.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/a2s_corpus
  LIBS lapwire_discovery)
