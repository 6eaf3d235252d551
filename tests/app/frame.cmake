lapwire_add_test(test_texts SOURCES test_texts.cpp LIBS lapwire_core)
lapwire_add_test(test_task_dispatch SOURCES test_task_dispatch.cpp LIBS lapwire_core)
lapwire_add_test(test_json_file SOURCES test_json_file.cpp LIBS lapwire_core)
lapwire_add_test(test_main_window SOURCES test_main_window.cpp LIBS lapwire_ui)
