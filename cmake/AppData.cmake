# The program's data files, built from resources/ into ${CMAKE_BINARY_DIR}/appdata:
#   lang.lng   written by tools/langtool from resources/lang/*.lang (languages in file-name order)
#   help/      the help pages of resources/help/ ("<code>.<page>.html")
# The target app_data builds both. tracker_app_data(<target>) makes an executable target
# depend on it and copies the files beside the target's executable after each build, where
# the program looks for them (the program folder).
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

add_custom_target(app_data ALL DEPENDS ${TRACKER_APP_DATA_DIR}/lang.lng ${_help_outputs})

function(tracker_app_data target)
  add_dependencies(${target} app_data)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TRACKER_APP_DATA_DIR} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
