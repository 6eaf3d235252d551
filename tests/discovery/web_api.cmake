lapwire_add_test(test_server_entry SOURCES test_server_entry.cpp LIBS lapwire_discovery)
lapwire_add_test(test_steam_web_api SOURCES test_steam_web_api.cpp LIBS lapwire_discovery)
lapwire_add_test(test_server_list_loader SOURCES test_server_list_loader.cpp LIBS lapwire_discovery TIMEOUT 120)
# The worker thread every query runs on: hand-over order, and what a cancelled or replaced run loses.
lapwire_add_test(test_background_query SOURCES test_background_query.cpp LIBS lapwire_discovery)
