# The whole project as 32-bit Linux code (gcc -m32), run under qemu-i386: the
# kernel here runs no 32-bit code by itself. The emulator is set for ctest, so
# the tests run with or without a binfmt_misc handler; programs that the tests
# start themselves still need the handler (scripts/setup.sh registers it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# scripts/setup.sh puts qemu-user 10 there; TCUDVNT_QEMU_I386 names another.
set(TCUDVNT_QEMU_I386 /opt/tcudvnt-qemu/root/usr/bin/qemu-i386 CACHE FILEPATH "qemu-i386 that runs the tests")
if(NOT EXISTS ${TCUDVNT_QEMU_I386})
  message(FATAL_ERROR "no qemu-i386 at ${TCUDVNT_QEMU_I386}: run scripts/setup.sh, or set TCUDVNT_QEMU_I386")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TCUDVNT_QEMU_I386})
