// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// The compilation kind is required in the op's own form.
// expected-error @+1 {{expected ','}}
tarsel.target_spec{spec = <triple = "a", soc = "b", delegateOptions = {}>}

// -----

// expected-error @+1 {{'tarsel.target_spec' op requires attribute 'spec'}}
"tarsel.target_spec"() <{compilation = #tarsel.compilation<partial>}> : () -> ()

// -----

// expected-error @+1 {{'tarsel.target_spec' op attribute 'spec' failed to satisfy constraint: }}
"tarsel.target_spec"() {spec = 1 : i32} : () -> ()

// -----

// expected-error @+1 {{'tarsel.target_spec' op attribute 'compilation' failed to satisfy constraint: The compilation types: 'full' | 'partial' | 'finalized'}}
"tarsel.target_spec"() {spec = #tarsel.target_spec<triple = "a", soc = "b", delegateOptions = {}>, compilation = #tarsel.padding_mode<constant>} : () -> ()

// -----

// expected-error @+1 {{Invalid attribute `spec` in property conversion: 1 : i32}}
"tarsel.target_spec"() <{spec = 1 : i32}> : () -> ()

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
tarsel.target_spec{spec = #tarsel.compilation<full>, compilation = <full>}

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
tarsel.target_spec{spec = #tarsel.target_spec<triple = "a", soc = "b", delegateOptions = {}>, compilation = #tarsel.padding_mode<constant>}
