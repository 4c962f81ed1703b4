# Makes the Debian package of the build into OUT/package.deb with CPack, as
# tools/make-package does.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -G DEB -B "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()
file(GLOB made "${OUT}/*.deb")
list(LENGTH made count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${made}")
endif()
file(RENAME "${made}" "${OUT}/package.deb")
