# Cross-build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, as the Qt it links
# was built with). VENTROVA_WINDOWS_QT names that Qt's install folder, VENTROVA_WINDOWS_LIBS
# the one of libgit2 and QtKeychain for the fleet (scripts/windows-build.sh passes both); the
# host's Qt tools (moc, rcc, uic) come through QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The toolchain file is read again for every try_compile: hand the Qt folder on to those.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VENTROVA_WINDOWS_QT VENTROVA_WINDOWS_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VENTROVA_WINDOWS_QT} ${VENTROVA_WINDOWS_LIBS})
# pkg-config (libgit2) looks in the Windows libraries alone, never at the host's.
if(VENTROVA_WINDOWS_LIBS)
  set(ENV{PKG_CONFIG_LIBDIR} "${VENTROVA_WINDOWS_LIBS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VENTROVA_WINDOWS_QT)
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt with the build tools")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt's CMake packages")
endif()
