lapwire_add_test(test_main_window SOURCES test_main_window.cpp LIBS lapwire_app_windows)
# The command line, parsed and given to the real program.
lapwire_add_test(test_command_line SOURCES test_command_line.cpp LIBS lapwire_app_windows)
if(TARGET test_command_line)
  target_compile_definitions(test_command_line PRIVATE LAPWIRE_PROGRAM="$<TARGET_FILE:lapwire>")
  add_dependencies(test_command_line lapwire)
endif()
