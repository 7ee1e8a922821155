// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// The keywords are recognised only in the order extern_c, noinline.
// expected-error @+2 {{expected valid '@'-identifier for symbol name}}
// expected-error @+1 {{expected valid symbol name.}}
udml.func noinline extern_c @f() -> f32

// -----

// expected-error @+2 {{expected ')'}}
// expected-error @+1 {{failed to parse the function signature}}
udml.func @f(i32 -> f32

// -----

// expected-error @+2 {{expected attribute name}}
// expected-error @+1 {{failed to parse the attribute dictionary}}
udml.func @f() attributes {

// -----

udml.class @C {
  udml.namespace @N {
    // expected-error @+1 {{'udml.func' op cannot be nested inside 'udml.class'}}
    udml.func @f()
  }
}

// -----

// expected-error @+1 {{'udml.func' op entry block must have 1 arguments to match function signature}}
udml.func @f(i32) {
^bb0:
  udml.return
}

// -----

// expected-error @+1 {{'udml.return' op expects parent op 'udml.func'}}
udml.return

// -----

// A return is not compared with the function's results.
udml.func @f(%a: i64) -> f32 {
  udml.return %a : i64
}
udml.namespace @N {
  udml.func @g() {
    udml.return
  }
}

// -----

// expected-error @+1 {{failed to parse the body region}}
udml.func @f(%a: i32, %b: i32) {
  // expected-error @+1 {{number of operands and types do not match: got 2 operands and 1 types}}
  udml.return %a, %b : i32
}

// -----

// expected-error @+1 {{'udml.member' op expects parent op 'udml.class'}}
udml.member @x : i32

// -----

udml.namespace @N {
  // expected-error @+1 {{'udml.member' op expects parent op 'udml.class'}}
  udml.member @x : i32
}

// -----

udml.class @C {
  // An untyped integer literal is a 64-bit integer.
  // expected-error @+1 {{default value type and member type must match}}
  udml.member @x : i32 = 3
}

// -----

udml.class @C {
  // expected-error @+1 {{'udml.member' op attribute 'offset_in_bits' failed to satisfy constraint: 64-bit unsigned integer attribute}}
  udml.member @x : i32 {offset_in_bits = 8 : i64}
}

// -----

udml.class @C {
  // expected-error @+1 {{invalid kind of attribute specified}}
  udml.member @x : "i32"
}

// -----

// expected-error @+1 {{imports of Clang modules must include the module name}}
udml.import [ClangModule] @c

// -----

// An empty module name is a name.
udml.import [ClangModule] @c from ""

// -----

// expected-error @+1 {{expected string or keyword containing one of the following enum values for attribute 'import_type' [MLIR, ClangModule]}}
udml.import [4] @c

// -----

// expected-error-re @+1 {{invalid import_type attribute {{[a-z]+}}: "Python"}}
udml.import ["Python"] @c

// -----

// expected-error @+1 {{'udml.import' op requires attribute 'import_type'}}
"udml.import"() <{}> : () -> ()

// -----

// expected-error @+1 {{'udml.import' op requires attribute 'sym_name'}}
"udml.import"() <{import_type = 0 : i32}> : () -> ()

// -----

// expected-error @+1 {{'udml.class' op expects region #0 to have 0 or 1 blocks}}
"udml.class"() <{sym_name = "C"}> ({
^bb0:
  "udml.member"() <{sym_name = "x", type = i32}> : () -> ()
^bb1:
  "udml.member"() <{sym_name = "y", type = i32}> : () -> ()
}) : () -> ()

// -----

// expected-error @+1 {{'udml.namespace' op region #0 ('bodyRegion') failed to verify constraint: region with 1 blocks}}
"udml.namespace"() <{sym_name = "N"}> ({
}) : () -> ()

// -----

udml.namespace @N {
  // expected-note @+1 {{see existing symbol definition here}}
  udml.func @f()
  // expected-error @+1 {{redefinition of symbol named 'f'}}
  udml.func @f()
}

// -----

// expected-error @+1 {{'udml.placeholder' op requires attribute 'opname'}}
"udml.placeholder"() <{keep_placeholder}> : () -> ()

// -----

// expected-error @+1 {{'udml.placeholder' op attribute 'keep_placeholder' failed to satisfy constraint: unit attribute}}
udml.placeholder "x"() {keep_placeholder = 3 : i32} : () -> ()

// -----

// expected-error @+1 {{Invalid attribute `sym_name` in property conversion: 3 : i32}}
"udml.func"() <{sym_name = 3 : i32, function_type = () -> ()}> ({}) : () -> ()

// -----

// expected-error @+1 {{'udml.func' op attribute 'function_type' failed to satisfy constraint: type attribute of function type}}
"udml.func"() <{sym_name = "f", function_type = i32}> ({}) : () -> ()

// -----

udml.func @f() {
  // expected-error @+1 {{'udml.class' op symbol's parent must have the SymbolTable trait}}
  udml.class @C {
  }
  udml.return
}

// -----

// Inherent attributes written in the dictionary are checked, not dropped.
// expected-error @+1 {{'udml.class' op attribute 'extern_c' failed to satisfy constraint: unit attribute}}
udml.class @C attributes {extern_c = 1 : i32} {
}

// -----

// expected-error @+1 {{'udml.func' op attribute 'no_inline' failed to satisfy constraint: unit attribute}}
udml.func @f() attributes {no_inline = 1 : i32}

// -----

// expected-error @+1 {{expected valid keyword or string}}
udml.func @f<4: i32>()

// -----

// A default value must be typed.
// expected-error @+1 {{invalid kind of attribute specified}}
udml.namespace @N<V: i32 = [1]> {
}
