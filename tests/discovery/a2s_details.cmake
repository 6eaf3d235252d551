# The details queries (A2S_PLAYER, A2S_RULES, split answers): parser and reassembly tables, queries
# against loopback servers, and the replay of both fuzzing corpora.
lapwire_add_test(test_a2s_details SOURCES test_a2s_details.cpp a2s_details_fixtures.h
                 LIBS lapwire_discovery BZip2::BZip2)
lapwire_add_test(test_a2s_details_query SOURCES test_a2s_details_query.cpp a2s_details_fixtures.h
                 LIBS lapwire_discovery BZip2::BZip2)
# Rosters of many servers at once: hand-typed answers on loopback, and the simulator.
lapwire_add_test(test_a2s_player_batch SOURCES test_a2s_player_batch.cpp LIBS lapwire_discovery lapwire_simulator)

# Fuzz entry points of the parsers and of the reassembly: replayed over their corpora by ./test,
# libFuzzer targets with LAPWIRE_FUZZ=ON (see tests/fuzz_targets.cmake for running and merging).
lapwire_add_fuzz_target(a2s_details_parser
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_a2s_details_parser.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/a2s_details_corpus
  LIBS lapwire_discovery)
lapwire_add_fuzz_target(a2s_split
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_a2s_split.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/a2s_split_corpus
  LIBS lapwire_discovery)

# The wire formats against byte strings typed from the protocol's description.
lapwire_add_test(test_a2s_wire_format SOURCES test_a2s_wire_format.cpp LIBS lapwire_discovery)
