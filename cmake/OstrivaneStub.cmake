# The installer stub: the entry point over the installer libraries, linked
# statically as a GUI program, stripped; the builder appends the payload
# section to a copy of it.
add_executable(ostrivane_stub WIN32 ${CMAKE_SOURCE_DIR}/engine/main_win32.cpp $<TARGET_OBJECTS:ost_resources>)
set_target_properties(ostrivane_stub PROPERTIES OUTPUT_NAME stub)
target_compile_options(ostrivane_stub PRIVATE -Os ${OST_INSTALLER_CXX_FLAGS})
target_link_options(ostrivane_stub PRIVATE -s -Wl,--gc-sections -mwindows)
ost_link_installer(ostrivane_stub)
add_custom_command(TARGET ostrivane_stub POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:ostrivane_stub> -P ${CMAKE_SOURCE_DIR}/cmake/ReportSize.cmake
  VERBATIM)
ost_wine_path(OST_STUB_WINE_PATH ${CMAKE_BINARY_DIR}/stub.exe)

# The UI driver that end-to-end tests use to read and press what the
# installer shows.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/uidriver ${CMAKE_BINARY_DIR}/uidriver)
ost_wine_path(OST_UIDRIVER_WINE_PATH ${CMAKE_BINARY_DIR}/uidriver/uidriver.exe)

# The stub must start on a bare Windows: it may import system DLLs only.
add_test(NAME stub_imports COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:ostrivane_stub>)
