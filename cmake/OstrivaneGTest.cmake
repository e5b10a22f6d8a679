# GoogleTest from Debian's source package, built for whichever target this
# build is for, and one test executable per folder under tests/.
set(OST_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${OST_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

function(ost_add_test_folders)
  file(GLOB folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  # Helpers several test programs share (tests/support), built into each.
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  ost_filter_platform(support_sources ${support_sources})
  foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    get_filename_component(name ${folder} NAME)
    if(name STREQUAL "uidriver")
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    ost_filter_platform(sources ${sources})
    set(tests ${sources})
    list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
    if(NOT tests)
      continue()
    endif()
    # Helper programs that the folder's tests start (probes/NAME.cpp), and
    # libraries they load (probes/NAME.dll.cpp, built as NAME.dll on its own,
    # with undecorated export names).
    set(probes "")
    if(WIN32)
      file(GLOB probe_sources CONFIGURE_DEPENDS ${folder}/probes/*.cpp)
      foreach(probe IN LISTS probe_sources)
        get_filename_component(probe_name ${probe} NAME_WE)
        if(probe MATCHES "\\.dll\\.cpp$")
          add_library(probe_${probe_name} SHARED ${probe})
          set_target_properties(probe_${probe_name} PROPERTIES PREFIX "" OUTPUT_NAME ${probe_name}
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probes)
          target_link_options(probe_${probe_name} PRIVATE -static -static-libgcc -static-libstdc++
            -Wl,--kill-at)
        else()
          add_executable(probe_${probe_name} ${probe})
          set_target_properties(probe_${probe_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probes)
          ost_link_installer(probe_${probe_name})
          # Crash reports name the probes' own functions: the system's
          # debug-help library (under Wine) reads DWARF up to version 4.
          target_compile_options(probe_${probe_name} PRIVATE -gdwarf-4)
        endif()
        list(APPEND probes probe_${probe_name})
      endforeach()
    endif()
    add_executable(test_${name} ${sources} ${support_sources})
    target_link_libraries(test_${name} PRIVATE GTest::gmock GTest::gtest_main)
    ost_link_installer(test_${name})
    target_compile_definitions(test_${name} PRIVATE
      OST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" OST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(WIN32)
      target_link_libraries(test_${name} PRIVATE ost_uidriver)
      target_compile_definitions(test_${name} PRIVATE OST_STUB_PATH="${OST_STUB_WINE_PATH}"
        OST_UIDRIVER_PATH="${OST_UIDRIVER_WINE_PATH}")
      ost_wine_path(probe_dir ${CMAKE_BINARY_DIR}/probes)
      target_compile_definitions(test_${name} PRIVATE OST_PROBE_DIR="${probe_dir}")
      add_dependencies(test_${name} ostrivane_stub uidriver ${probes})
      add_test(NAME test_${name} COMMAND test_${name})
      set_tests_properties(test_${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900
        ENVIRONMENT "OST_WINE_DIR=${CMAKE_BINARY_DIR}/wine")
    else()
      add_test(NAME test_${name} COMMAND test_${name})
      set_tests_properties(test_${name} PROPERTIES TIMEOUT 900)
    endif()
  endforeach()
endfunction()
