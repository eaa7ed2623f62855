# tracker_test(NAME <name> SOURCES ... LIBS ... [LABELS ...] [NETNS])
#   One GoogleTest executable; each of its tests becomes a ctest test.
#   LABELS "threaded" marks tests that also run under ThreadSanitizer.
#   NETNS runs the executable inside a private network namespace with only
#   loopback up, for tests that bind fixed ports or broadcast.
function(tracker_test)
  cmake_parse_arguments(T "NETNS" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  if(T_NETNS)
    set(_launcher ${PROJECT_SOURCE_DIR}/scripts/in-netns)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${_launcher})
  endif()
  set(_props TIMEOUT 120)
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()
