# Settings window and language switch, shipped images and font, About window.
lapwire_add_test(test_settings_window SOURCES test_settings_window.cpp LIBS lapwire_app_windows)
lapwire_add_test(test_images SOURCES test_images.cpp LIBS lapwire_app_windows)
lapwire_add_test(test_about SOURCES test_about.cpp LIBS lapwire_app_windows)
