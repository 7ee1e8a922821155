# Finds every external dependency of the system once, so that modules only
# add targets.

# MLIR and LLVM 22 (Debian's packages), linked as the shared libraries MLIR
# and LLVM.
set(TARSEL_LLVM_ROOT /usr/lib/llvm-22 CACHE PATH "Root of the LLVM 22 install")
find_package(MLIR REQUIRED CONFIG PATHS ${TARSEL_LLVM_ROOT}/lib/cmake/mlir NO_DEFAULT_PATH)
find_package(LLVM REQUIRED CONFIG PATHS ${TARSEL_LLVM_ROOT}/lib/cmake/llvm NO_DEFAULT_PATH)
if(NOT LLVM_VERSION_MAJOR EQUAL 22)
  message(FATAL_ERROR "LLVM/MLIR 22 is required, found ${LLVM_VERSION}")
endif()
list(APPEND CMAKE_MODULE_PATH ${MLIR_CMAKE_DIR} ${LLVM_CMAKE_DIR})
include(TableGen)
include(AddMLIR)
set(TARSEL_LLVM_TOOLS_DIR ${TARSEL_LLVM_ROOT}/bin)

# Targets using LLVM/MLIR headers get their include paths and definitions
# through this interface library.
add_library(TarselLLVM INTERFACE)
target_include_directories(TarselLLVM SYSTEM INTERFACE ${LLVM_INCLUDE_DIRS} ${MLIR_INCLUDE_DIRS})
target_compile_definitions(TarselLLVM INTERFACE ${LLVM_DEFINITIONS})
target_link_libraries(TarselLLVM INTERFACE LLVM)
add_library(TarselMLIR INTERFACE)
target_link_libraries(TarselMLIR INTERFACE TarselLLVM MLIR)

# FlatBuffers and its schema compiler.
find_package(FlatBuffers REQUIRED CONFIG)
find_program(FLATC_EXECUTABLE flatc REQUIRED)

# CPython 3.12, the host of the extension module.
set(TARSEL_PYTHON_ROOT /root/.pyenv/versions/3.12.1 CACHE PATH "Root of the CPython 3.12 install")
if(NOT DEFINED Python3_ROOT_DIR AND EXISTS ${TARSEL_PYTHON_ROOT})
  set(Python3_ROOT_DIR ${TARSEL_PYTHON_ROOT})
endif()
set(Python3_FIND_STRATEGY LOCATION)
find_package(Python3 3.12 EXACT COMPONENTS Interpreter Development.Module)
if(NOT Python3_FOUND)
  message(FATAL_ERROR
    "CPython 3.12 (interpreter and headers) was not found. Install it "
    "(expected at ${TARSEL_PYTHON_ROOT}) or pass -DPython3_ROOT_DIR=<prefix>.")
endif()

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
