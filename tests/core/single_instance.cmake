# One running Lapwire per settings folder, with real processes: the helper is one start.
if(WIN32)
  return()  # the starts are Linux processes driven by the test
endif()
qt_add_executable(single_instance_helper single_instance_helper.cpp)
target_link_libraries(single_instance_helper PRIVATE lapwire_single_instance lapwire_build_options)
set_target_properties(single_instance_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
lapwire_add_test(test_single_instance SOURCES test_single_instance.cpp LIBS lapwire_single_instance)
target_compile_definitions(test_single_instance PRIVATE
  LAPWIRE_SINGLE_INSTANCE_HELPER="$<TARGET_FILE:single_instance_helper>")
add_dependencies(test_single_instance single_instance_helper)
