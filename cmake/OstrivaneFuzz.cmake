# libFuzzer targets over the portable code: fuzz/<name>_fuzz.cpp -> <name>_fuzz.
file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(src IN LISTS fuzzers)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  ost_link_installer(${name})
endforeach()
