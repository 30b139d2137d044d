# Debian's hardening flags, for every build of the project, whoever configures it: a plain
# packager's build and scripts/release.sh get them as the Debian package does. A packager's own
# flags come first on the command line, so these win where both name the same switch.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()

add_compile_options(-fstack-protector-strong)
# Each is named only where the compiler takes it for this processor without a word (clang
# accepts another processor's switch with a warning, which would stop a build that treats
# warnings as errors).
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "QM_HARDENING${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The C library checks buffer sizes only in optimised code (it warns otherwise), so the fortified
# functions come only where the flags of this build type optimise: the last -O decides, as it
# does for the compiler. A sanitizer (also in the fuzz targets) checks the same accesses
# itself, and more.
string(TOUPPER "${CMAKE_BUILD_TYPE}" QM_BUILD_TYPE_UPPER)
string(REGEX MATCHALL "(^| )-O[^ ]*" QM_OPTIMISATION
       " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${QM_BUILD_TYPE_UPPER}}")
list(LENGTH QM_OPTIMISATION QM_OPTIMISATION_COUNT)
if(QM_OPTIMISATION_COUNT GREATER 0 AND NOT QM_SANITIZE AND NOT QM_BUILD_FUZZERS)
  list(GET QM_OPTIMISATION -1 QM_OPTIMISATION_LAST)
  string(STRIP "${QM_OPTIMISATION_LAST}" QM_OPTIMISATION_LAST)
  if(NOT QM_OPTIMISATION_LAST STREQUAL "-O0")
    # Undefined first: a compiler that defines its own level would warn about the change.
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
endif()
