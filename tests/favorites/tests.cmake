# The favorites file and password protection, without a display.
lapwire_add_test(test_favorites_store SOURCES test_favorites_store.cpp LIBS lapwire_favorites_core)
lapwire_add_test(test_favorites_model SOURCES test_favorites_model.cpp LIBS lapwire_favorites_core)
# Typed members, what is kept aside, and hand-written files that survive a save byte for byte.
lapwire_add_test(test_favorite SOURCES test_favorite.cpp LIBS lapwire_favorites_core)
# A float port out of the integer range must be range-checked, never cast: undefined behaviour
# that x86 hides, so the check that reads ports (inline in favorite.h) traps here.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
  foreach(test IN ITEMS test_favorites_store test_favorite)
    target_compile_options(${test} PRIVATE -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
    target_link_options(${test} PRIVATE -fsanitize=float-cast-overflow)
  endforeach()
endif()
if(NOT WIN32)
  lapwire_add_test(test_password_key_file SOURCES test_password_key_file.cpp LIBS lapwire_favorites_core)

  # The Secret Service path runs in a private D-Bus session with an unlocked GNOME keyring that
  # the wrapper starts; the test skips itself, saying why, where the daemon cannot start.
  qt_add_executable(test_password_secret_service test_password_secret_service.cpp)
  target_link_libraries(test_password_secret_service PRIVATE Qt6::Test lapwire_test_support lapwire_build_options
                        lapwire_favorites_core PkgConfig::LIBSECRET)
  # One start sealing a password: the test starts several at once.
  qt_add_executable(password_key_helper password_key_helper.cpp)
  target_link_libraries(password_key_helper PRIVATE lapwire_favorites_core lapwire_build_options)
  set_target_properties(password_key_helper PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(test_password_secret_service PRIVATE
    LAPWIRE_PASSWORD_KEY_HELPER="$<TARGET_FILE:password_key_helper>")
  add_dependencies(test_password_secret_service password_key_helper)
  set_target_properties(test_password_secret_service PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME test_password_secret_service
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/with_private_keyring.sh $<TARGET_FILE:test_password_secret_service>)
  set_tests_properties(test_password_secret_service PROPERTIES
    TIMEOUT 60
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LAPWIRE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endif()

# The panel and its actions, in-process on the offscreen platform.
lapwire_add_test(test_favorites_panel SOURCES test_favorites_panel.cpp LIBS lapwire_app_windows)
