# The server details window: its tables, and the window with the seat wait against the simulator.
lapwire_add_test(test_details_tables SOURCES test_details_tables.cpp LIBS lapwire_app_windows)
lapwire_add_test(test_details_window SOURCES test_details_window.cpp LIBS lapwire_app_windows lapwire_simulator)
