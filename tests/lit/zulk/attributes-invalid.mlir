// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown  type `register` in dialect `zulk`}}
func.func private @f(!zulk.register)

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse ZULK_OperandType parameter 'name' which is to be a `::llvm::StringRef`}}
func.func private @f(!zulk.type<Context : []>)

// -----

// expected-error @+1 {{unknown attribute `enumeration` in dialect `zulk`}}
func.func private @f() attributes {a = #zulk.enumeration<>}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: value}}
func.func private @f() attributes {a = #zulk.enum<value = 1, value = 2>}

// -----

// expected-error @+1 {{expected ','}}
func.func private @f() attributes {a = #zulk.enum<value = 1>}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse ZULK_DataRefAttr parameter 'segment' which is to be a `int32_t`}}
func.func private @f() attributes {a = #zulk.data_ref<segment = 2147483648, record = 0, offset = 0>}

// -----

// expected-error @+1 {{struct is missing required parameter: output_intents}}
func.func private @f() attributes {a = #zulk.symbol<kind = kernel, name = "k", type = () -> ()>}

// -----

// Only the first missing parameter is reported.
// expected-error @+1 {{struct is missing required parameter: name}}
func.func private @f() attributes {a = #zulk.symbol<kind = kernel, output_intents = []>}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
func.func private @f() attributes {a = #zulk.symbol<>}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
func.func private @f() attributes {a = #zulk.symbol<kind = kernel, >}

// -----

// expected-error @+2 {{expected mlir::zulk::SymbolKind to be one of: function, kernel, delegate}}
// expected-error @+1 {{failed to parse ZULK_SymbolAttr parameter 'kind' which is to be a `mlir::zulk::SymbolKind`}}
func.func private @f() attributes {a = #zulk.symbol<kind = Kernel, name = "k", type = () -> (), output_intents = []>}

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
zulk.symbol @s #zulk.enum<value = 1, valueName = "x">

// -----

// expected-error @+1 {{'zulk.symbol' op Inconsistent output intents, each output should have an explicit intent}}
zulk.symbol @s <kind = kernel, name = "k", type = () -> (i32, i32), output_intents = [#udml.intent<out>]>

// -----

zulk.header {
  // expected-error @+1 {{symbol's parent must have the SymbolTable trait}}
  zulk.symbol @s <kind = kernel, name = "k", type = () -> (), output_intents = []>
}

// -----

zulk.program {
  // expected-note @+1 {{see existing symbol definition here}}
  zulk.symbol @s <kind = kernel, name = "k", type = () -> (), output_intents = []>
  // expected-error @+1 {{redefinition of symbol named 's'}}
  zulk.symbol @s <kind = kernel, name = "k", type = () -> (), output_intents = []>
}

// -----

// expected-error @+1 {{'zulk.symbol' op requires attribute 'sym_name'}}
"zulk.symbol"() : () -> ()
