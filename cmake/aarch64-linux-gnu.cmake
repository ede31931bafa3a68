# Cross build for 64-bit ARM Linux (what an Android phone's cores run) with Debian's
# aarch64-linux-gnu compiler against the arm64 multiarch libraries installed beside the
# host's own (/usr/lib/aarch64-linux-gnu): the sysroot is the host's root. Test programs
# and the build's own tools (document encryption, sample images) run under qemu's user
# emulation, which CMake puts before them as the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FPS_TARGET_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${FPS_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FPS_TARGET_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FPS_TARGET_TRIPLE})

# pkg-config must answer with the arm64 .pc files, never the host's.
find_program(FPS_CROSS_PKG_CONFIG ${FPS_TARGET_TRIPLE}-pkg-config REQUIRED)
set(PKG_CONFIG_EXECUTABLE ${FPS_CROSS_PKG_CONFIG} CACHE FILEPATH "pkg-config for the target")

find_program(FPS_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FPS_QEMU_AARCH64})

# Programs (compilers, bash, Xvfb, nginx) are the host's; libraries and headers only the
# target's architecture folders answer for, which CMake searches through
# CMAKE_LIBRARY_ARCHITECTURE.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The release build at -O2: g++ 12 at -O3 reports false overlaps (-Wrestrict) inside
# libstdc++'s string concatenation, which the warnings-as-errors build would stop on.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags of the C compiler")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags of the C++ compiler")
