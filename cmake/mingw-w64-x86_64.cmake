# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads variant, which std::thread and std::mutex need). Programs are
# linked statically: the C++ runtime and winpthreads go into the .exe, so
# only the system's own DLLs are needed beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMARK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMARK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMARK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMARK_MINGW_PREFIX}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMARK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine (set up by scripts/test-windows.sh).
find_program(VELMARK_WINE wine)
if(VELMARK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMARK_WINE})
endif()
