# The program's data files, built from resources/ into ${CMAKE_BINARY_DIR}/appdata:
#   lang.lng   written by tools/langtool from resources/lang/*.lang (languages in file-name order)
#   help/      the help pages of resources/help/ ("<code>.<page>.html")
# The target app_data builds both. tracker_app_data(<target>) copies them beside the
# target's executable (which must lie in its own build folder), where the program looks for
# them (the program folder).
file(GLOB TRACKER_LANG_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/lang/*.lang)
file(GLOB TRACKER_HELP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/*)
set(TRACKER_APP_DATA_DIR ${CMAKE_BINARY_DIR}/appdata)

add_custom_command(
  OUTPUT ${TRACKER_APP_DATA_DIR}/lang.lng
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TRACKER_APP_DATA_DIR}
  COMMAND langtool ${TRACKER_APP_DATA_DIR}/lang.lng ${TRACKER_LANG_SOURCES}
  DEPENDS langtool ${TRACKER_LANG_SOURCES}
  COMMENT "Writing lang.lng"
  VERBATIM)

set(_help_outputs)
foreach(src IN LISTS TRACKER_HELP_SOURCES)
  get_filename_component(_name ${src} NAME)
  add_custom_command(
    OUTPUT ${TRACKER_APP_DATA_DIR}/help/${_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${TRACKER_APP_DATA_DIR}/help/${_name}
    DEPENDS ${src}
    VERBATIM)
  list(APPEND _help_outputs ${TRACKER_APP_DATA_DIR}/help/${_name})
endforeach()

set(TRACKER_APP_DATA_FILES lang.lng)
foreach(src IN LISTS TRACKER_HELP_SOURCES)
  get_filename_component(_name ${src} NAME)
  list(APPEND TRACKER_APP_DATA_FILES help/${_name})
endforeach()
add_custom_target(app_data ALL DEPENDS ${TRACKER_APP_DATA_DIR}/lang.lng ${_help_outputs})

# The copy beside the executable is a build step of its own, so that a changed language
# source or help page reaches the program folder without the executable being linked again.
function(tracker_app_data target)
  get_target_property(_dir ${target} BINARY_DIR)
  set(_copies)
  set(_sources)
  foreach(f IN LISTS TRACKER_APP_DATA_FILES)
    list(APPEND _copies ${_dir}/${f})
    list(APPEND _sources ${TRACKER_APP_DATA_DIR}/${f})
  endforeach()
  add_custom_command(
    OUTPUT ${_copies}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TRACKER_APP_DATA_DIR} ${_dir}
    DEPENDS app_data ${_sources}
    VERBATIM)
  add_custom_target(${target}_app_data DEPENDS ${_copies})
  add_dependencies(${target} ${target}_app_data)
endfunction()
