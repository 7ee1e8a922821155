// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s

// CHECK: tarsel.target_spec{spec = <triple = "x86_64-unknown-linux-gnu", soc = "generic", delegateOptions = {}>, compilation = <partial>}
tarsel.target_spec{spec = <triple = "x86_64-unknown-linux-gnu", soc = "generic", delegateOptions = {}>, compilation = <partial>}

// Discardable attributes stand before the closing brace; the full forms of
// the two attributes read as well.
// CHECK: tarsel.target_spec{spec = <triple = "a", soc = "b", delegateOptions = {level = 2 : i64}>, compilation = <finalized> {note = 1 : i32}}
tarsel.target_spec{spec = #tarsel.target_spec<triple = "a", soc = "b", delegateOptions = {level = 2 : i64}>, compilation = #tarsel.compilation<finalized> {note = 1 : i32}}

// Without a compilation kind the op holds `full`.
// CHECK: tarsel.target_spec{spec = <triple = "c", soc = "d", delegateOptions = {}>, compilation = <full>}
"tarsel.target_spec"() <{spec = #tarsel.target_spec<triple = "c", soc = "d", delegateOptions = {}>}> : () -> ()
