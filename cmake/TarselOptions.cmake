# Compiler launcher, warnings, floating-point rules and sanitizers shared by
# every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Results of number conversions and kernels must be bit-exact: GCC would
# otherwise fuse multiply-adds on this machine.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

set(TARSEL_SANITIZE "" CACHE STRING
    "Semicolon-separated sanitizers to build everything with, e.g. address;undefined")
if(TARSEL_SANITIZE)
  list(JOIN TARSEL_SANITIZE "," _tarsel_sanitizers)
  add_compile_options(-fsanitize=${_tarsel_sanitizers} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_tarsel_sanitizers})
endif()
