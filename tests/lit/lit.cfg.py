# lit configuration of the compiler's FileCheck tests.
import os

import lit.formats
from lit.llvm import llvm_config

config.name = "Tarsel"
config.test_format = lit.formats.ShTest(not llvm_config.use_lit_shell)
config.suffixes = [".mlir"]
config.test_source_root = config.tarsel_lit_source_dir
config.test_exec_root = config.tarsel_lit_binary_dir
config.excludes = ["CMakeLists.txt", "lit.cfg.py"]

llvm_config.with_system_environment(["HOME", "TMP", "TEMP"])
llvm_config.use_default_substitutions()
llvm_config.with_environment("PATH", config.llvm_tools_dir, append_path=True)
llvm_config.with_environment("PATH", config.tarsel_tools_dir, append_path=True)

tool_dirs = [config.tarsel_tools_dir, config.llvm_tools_dir]
llvm_config.add_tool_substitutions(["tarsel-opt", "FileCheck", "not", "count"], tool_dirs)
