# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64,
# binutils-mingw-w64-x86-64). Produces kavrimo.mexw64:
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
#
# The compiler is the win32-thread one: the posix-thread variant makes every
# C++ binary depend on libwinpthread-1.dll, which a MATLAB user does not have.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVRIMO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${KAVRIMO_MINGW_TRIPLE}-g++-win32 ${KAVRIMO_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_DLLTOOL NAMES ${KAVRIMO_MINGW_TRIPLE}-dlltool REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${KAVRIMO_MINGW_TRIPLE}-objdump REQUIRED)

# Libraries and headers only from the cross environment; programs (the build
# tools, Wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KAVRIMO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
