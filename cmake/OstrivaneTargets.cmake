# Source globbing by file-name suffix: *_win32.cpp build only for Windows,
# *_posix.cpp only natively, every other .cpp for both.

function(ost_filter_platform out)
  set(kept "")
  foreach(f IN LISTS ARGN)
    if(f MATCHES "_win32(_test)?\\.cpp$")
      if(WIN32)
        list(APPEND kept ${f})
      endif()
    elseif(f MATCHES "_posix(_test)?\\.cpp$")
      if(NOT WIN32)
        list(APPEND kept ${f})
      endif()
    else()
      list(APPEND kept ${f})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# ost_subsystem_library(<dir>) makes ost_<dir> from <dir>/*.cpp. The
# subsystems call each other in both directions, so the libraries carry no
# link dependencies of their own: executables link them all as one group.
function(ost_subsystem_library dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  # The entry point lives beside the engine but belongs to the stub.
  list(FILTER sources EXCLUDE REGEX "/main_win32\\.cpp$")
  ost_filter_platform(sources ${sources})
  if(sources)
    add_library(ost_${dir} STATIC ${sources})
    target_include_directories(ost_${dir} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(ost_${dir} PRIVATE ${OST_INSTALLER_CXX_FLAGS})
    if(WIN32)
      target_compile_options(ost_${dir} PRIVATE -Os)
    endif()
  else()
    add_library(ost_${dir} INTERFACE)
    target_include_directories(ost_${dir} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# All installer libraries, linked as one group (start-up calls the uninstall
# run, which ends through start-up's orderly exit, and so on).
set(OST_ALL_LIBS ost_engine ost_uninstall ost_ui ost_crash ost_archive ost_net ost_core)
if(WIN32)
  set(OST_SYSTEM_LIBS ole32 oleaut32 uuid shell32 shlwapi comctl32 comdlg32 advapi32 user32 gdi32 msimg32 ws2_32 version)
else()
  set(OST_SYSTEM_LIBS "")
endif()

function(ost_link_installer target)
  set(static_libs "")
  foreach(lib IN LISTS OST_ALL_LIBS)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND static_libs ${lib})
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(static_libs)
    list(JOIN static_libs "," joined)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  target_link_libraries(${target} PRIVATE ${OST_SYSTEM_LIBS})
endfunction()

# Path of a build-tree file as a program under Wine sees it (drive Z: is /).
function(ost_wine_path out path)
  string(REPLACE "/" "\\\\" p "${path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()
