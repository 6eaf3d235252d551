# The details queries (A2S_PLAYER, A2S_RULES, split answers): parser and reassembly tables, queries
# against loopback servers, and the replay of both fuzzing corpora.
lapwire_add_test(test_a2s_details SOURCES test_a2s_details.cpp a2s_details_fixtures.h
                 LIBS lapwire_discovery BZip2::BZip2)
lapwire_add_test(test_a2s_details_query SOURCES test_a2s_details_query.cpp a2s_details_fixtures.h
                 LIBS lapwire_discovery BZip2::BZip2)
