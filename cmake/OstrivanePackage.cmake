# Installing and packaging the ostrivane tool (native builds).
#
# `cmake --install` puts the tool in bin/ and, in share/ostrivane/, the
# Win32 installer stub (where the tool looks for it: ../share/ostrivane/
# from its own folder) and the project file's JSON Schema; the README and
# the project-file reference go to share/doc/ostrivane/.  The stub is made
# by the Win32 build: OST_STUB names it, by default build/win32/stub.exe of
# this source tree (`cmake --preset win32 && cmake --build --preset win32
# --target ostrivane_stub`).  CPack makes a Debian package of the same
# files; it depends on the shared libraries the tool links, as
# dpkg-shlibdeps finds them.
set(OST_STUB "${CMAKE_SOURCE_DIR}/build/win32/stub.exe" CACHE FILEPATH
    "The Win32 installer stub installed beside the ostrivane tool")

include(GNUInstallDirs)
install(TARGETS ostrivane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A missing stub is named at install time, with the way to make it.
install(CODE "
  if(NOT EXISTS \"${OST_STUB}\")
    message(FATAL_ERROR \"The installer stub ${OST_STUB} is missing: build it with \"
      \"`cmake --preset win32 && cmake --build --preset win32 --target ostrivane_stub`, \"
      \"or name another with -DOST_STUB=FILE\")
  endif()")
install(FILES ${OST_STUB} DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrivane RENAME stub.exe)
install(FILES ${CMAKE_SOURCE_DIR}/docs/project-file.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrivane)
# `ostrivane try` runs installers under Wine with the project's harness and
# the UI driver of the Win32 build (OST_UIDRIVER, by default beside the
# default stub); it finds both in share/ostrivane/.  Without the driver the
# rest of the tool works, so a missing one is only named.
set(OST_UIDRIVER "${CMAKE_SOURCE_DIR}/build/win32/uidriver/uidriver.exe" CACHE FILEPATH
    "The Win32 UI driver installed beside the stub for ostrivane try")
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/wine-harness.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrivane)
install(FILES ${OST_UIDRIVER} DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrivane OPTIONAL)
install(CODE "
  if(NOT EXISTS \"${OST_UIDRIVER}\")
    message(WARNING \"The UI driver ${OST_UIDRIVER} is missing, so `ostrivane try` will not work: build it with \"
      \"`cmake --build --preset win32 --target uidriver`, or name another with -DOST_UIDRIVER=FILE\")
  endif()")
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/project-file.md
        ${CMAKE_SOURCE_DIR}/docs/testing-installers.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrivane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ostrivane Setup")
set(CPACK_PACKAGE_CONTACT "Ostrivane Setup maintainers <maintainers@ostrivane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds Ostrivane Setup installers for 32-bit Windows")
set(CPACK_PACKAGE_DESCRIPTION
    "ostrivane builds self-extracting installers for 32-bit Windows from a TOML project file, and inspects, verifies and extracts them. The installer stub comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# `ostrivane try` needs Wine and a virtual display.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine, wine32, xvfb")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
