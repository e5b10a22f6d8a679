# Compiler and linker flags of the two builds.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(WIN32)
  # The stub: small, frame pointers kept (crash reports walk EBP frames),
  # unused code dropped at link time.
  add_compile_options(-fno-omit-frame-pointer -ffunction-sections -fdata-sections)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
endif()

if(OST_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: everything is instrumented for coverage and checked by the
# sanitizers; only the fuzz targets link libFuzzer's main.
if(OST_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Flags for the installer's own code (not for tests, builder or benchmarks).
# Single-threaded UI code: no guards around local statics (they would pull
# in the C++ runtime's threading and exception support); crash reports walk
# EBP frames, so no unwind tables either.
set(OST_INSTALLER_CXX_FLAGS -fno-exceptions -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables)
