# Installs the build into PREFIX and checks that the program and its desktop
# files are where a desktop looks for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected
  "${BINDIR}/velmorant-editor"
  "${DATADIR}/applications/${APP_ID}.desktop"
  "${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
  "${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg"
  "${DATADIR}/icons/hicolor/48x48/apps/${APP_ID}.png")
foreach(name IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${name}")
    message(FATAL_ERROR "not installed: ${name}")
  endif()
endforeach()
file(STRINGS "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=velmorant-editor %f")
  message(FATAL_ERROR "the launcher starts '${exec}'")
endif()
