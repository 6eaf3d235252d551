# Texts from the network on one line: one table of hostile texts through the A2S_INFO, A2S_PLAYER,
# A2S_RULES and Web API parsers.
lapwire_add_test(test_network_texts SOURCES test_network_texts.cpp a2s_details_fixtures.h
                 LIBS lapwire_discovery BZip2::BZip2)
