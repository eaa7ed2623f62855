# tracker_library(<name> DEPS ...)
#   The static library of one subsystem, made of every .cpp file in its folder.
function(tracker_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS} Threads::Threads)
  endif()
endfunction()

# The executables of the tests labelled "threaded", all that the ThreadSanitizer run needs built.
add_custom_target(threaded_tests)

# tracker_test(NAME <name> SOURCES ... LIBS ... [LABELS ...] [NETNS] [QT])
#   One GoogleTest executable; each of its tests becomes a ctest test.
#   LABELS "threaded" marks tests that also run under ThreadSanitizer.
#   NETNS runs the executable inside a private network namespace with only
#   loopback up, for tests that bind fixed ports or broadcast.
#   QT gives the executable a main that creates the Qt application first (offscreen,
#   no display needed), for tests of timers, widgets and pages.
function(tracker_test)
  cmake_parse_arguments(T "NETNS;QT" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    set(_main qt_test_main)
  else()
    set(_main GTest::gtest_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock ${_main} Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(T_NETNS)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/in-netns)
  endif()
  set(_props TIMEOUT 120)
  if(T_QT)
    list(APPEND _props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  if("threaded" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()

# tracker_subsystem_tests(<sub> LIBS ... [QT])
#   The tests of one subsystem folder, by file name:
#     *ThreadTest.cpp  threaded tests, also run under ThreadSanitizer
#     *NetTest.cpp     tests that bind port 11880 or broadcast: private network namespace
#                      (also threaded)
#     *Test.cpp        everything else
#   Any other .cpp file in the folder is a fixture shared by all of them.
function(tracker_subsystem_tests sub)
  cmake_parse_arguments(S "QT" "" "LIBS" ${ARGN})
  set(_qt)
  if(S_QT)
    set(_qt QT)
  endif()
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB _fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_all)
    list(REMOVE_ITEM _fixtures ${_all})
  endif()
  # Sources that a linked library already holds are not fixtures.
  foreach(lib IN LISTS S_LIBS)
    if(TARGET ${lib})
      get_target_property(_type ${lib} TYPE)
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_libsrc ${lib} SOURCES)
        get_target_property(_libdir ${lib} SOURCE_DIR)
        foreach(f IN LISTS _libsrc)
          cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${_libdir})
          list(REMOVE_ITEM _fixtures ${f})
        endforeach()
      endif()
    endif()
  endforeach()
  file(GLOB _thread CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*ThreadTest.cpp)
  file(GLOB _net CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*NetTest.cpp)
  set(_plain ${_all})
  if(_thread OR _net)
    list(REMOVE_ITEM _plain ${_thread} ${_net})
  endif()
  if(_plain)
    tracker_test(NAME ${sub}_tests SOURCES ${_plain} ${_fixtures} LIBS ${S_LIBS} ${_qt})
  endif()
  if(_thread)
    tracker_test(NAME ${sub}_thread_tests SOURCES ${_thread} ${_fixtures} LIBS ${S_LIBS} LABELS threaded ${_qt})
  endif()
  if(_net)
    tracker_test(NAME ${sub}_net_tests SOURCES ${_net} ${_fixtures} LIBS ${S_LIBS} LABELS threaded NETNS ${_qt})
  endif()
endfunction()
