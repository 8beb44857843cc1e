# Builds for another processor with one of Debian's cross compilers (the crossbuild-essential-*
# packages), chosen by its target triplet:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/debian-cross.cmake -DDEBIAN_TRIPLET=aarch64-linux-gnu ...
if(NOT DEBIAN_TRIPLET)
  message(FATAL_ERROR "set DEBIAN_TRIPLET, for example -DDEBIAN_TRIPLET=aarch64-linux-gnu")
endif()
# The compiler checks run in projects of their own, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEBIAN_TRIPLET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${DEBIAN_TRIPLET}")
set(CMAKE_CXX_COMPILER ${DEBIAN_TRIPLET}-g++)

# Libraries and headers come from the target's tree only, programs from the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${DEBIAN_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
