# Cross-compiles Quenmar.exe for x86_64 Windows with Debian's MinGW-w64 (x86_64-w64-mingw32-*).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QUENMAR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENMAR_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENMAR_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${QUENMAR_MINGW_TRIPLET}-windres)
# The linker's companions (strip, objdump) are found by CMake from the compiler's prefix.

# Look for libraries and headers in the cross sysroot only, never in the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENMAR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
