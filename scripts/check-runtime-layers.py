#!/usr/bin/env python3
"""Checks that the runtime's layers include only themselves and the layers
below them. Exits non-zero and lists every upward include otherwise."""
import pathlib
import re
import sys

# Lowest first; must match the link order in TarselRuntime/CMakeLists.txt.
LAYERS = ["Support", "Arrays", "Program", "Kernel", "Execution", "Kernels", "Debugging", "Model"]
INCLUDE = re.compile(r'#include\s+[<"]TarselRuntime/(\w+)/')


def main(root: pathlib.Path) -> int:
    runtime = root / "TarselRuntime"
    loose = [p.name for p in runtime.iterdir() if p.suffix in (".h", ".cpp")]
    problems = [f"TarselRuntime/{name}: source file outside a layer folder" for name in sorted(loose)]
    for layer in LAYERS:
        rank = LAYERS.index(layer)
        for path in sorted((runtime / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.search(line)
                if not match:
                    continue
                target = match.group(1)
                if target not in LAYERS:
                    problems.append(f"{path.relative_to(root)}:{number}: unknown layer {target}")
                elif LAYERS.index(target) > rank:
                    problems.append(f"{path.relative_to(root)}:{number}: {layer} includes {target}, a higher layer")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])))
