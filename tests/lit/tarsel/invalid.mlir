// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown  type `foo` in dialect `tarsel`}}
module attributes {t.a = !tarsel.foo} {}

// -----

// expected-error @+1 {{unknown attribute `frobnicate` in dialect `tarsel`}}
module attributes {t.a = #tarsel.frobnicate<1>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse TARSEL_HandleType parameter 'innerType' which is to be a `::mlir::Type`}}
module attributes {t.a = !tarsel.handle<>} {}

// -----

// expected-error @+1 {{expected height to be positive, got 0}}
module attributes {t.a = !tarsel.image<<k32BGRA> x 0 x 1920>} {}

// -----

// The value is sign-extended from the attribute's own width.
// expected-error @+1 {{expected height to be positive, got -1}}
module attributes {t.a = !tarsel.image<<k32BGRA> x 255 : i8 x 1920>} {}

// -----

// expected-error @+1 {{expected width to be positive, got 0}}
module attributes {t.a = !tarsel.image<<k32BGRA> x 2 x 0>} {}

// -----

// expected-error @+1 {{expected width to be an integer type, got f32}}
module attributes {t.a = !tarsel.image<<k32BGRA> x 2 x 1.0 : f32>} {}

// -----

// The type checks come before the value checks.
// expected-error @+1 {{expected height to be an integer type, got index}}
module attributes {t.a = !tarsel.image<<k32BGRA> x 2 : index x 0>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse TARSEL_ImageType parameter 'fourCC' which is to be a `FourCCAttr`}}
module attributes {t.a = !tarsel.image<#tarsel.approximate<tanh> x 1 x 1>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse TARSEL_ImageType parameter 'height' which is to be a `TypedAttr`}}
module attributes {t.a = !tarsel.image<<k32BGRA> x [1] x 1>} {}

// -----

// expected-error @+1 {{expected a parameter expression of type `symbol`}}
module attributes {t.a = !tarsel.symbol_ref<"graph">} {}

// -----

// expected-error @+2 {{expected mlir::tarsel::Approximate to be one of: none, tanh, sigmoid}}
// expected-error @+1 {{failed to parse ApproximateAttr parameter 'value' which is to be a `mlir::tarsel::Approximate`}}
module attributes {t.a = #tarsel.approximate<Tanh>} {}

// -----

// expected-error @+2 {{expected mlir::tarsel::ScatterMode to be one of: update, add, sub, mul, div, max, min}}
// expected-error @+1 {{failed to parse ScatterModeAttr parameter 'value' which is to be a `mlir::tarsel::ScatterMode`}}
module attributes {t.a = #tarsel.scatter_mode<"maximum">} {}

// -----

// expected-error @+1 {{fourCC string must be exactly 4 characters}}
module attributes {t.a = #tarsel.fourcc<"abc">} {}

// -----

// expected-error @+1 {{unknown FourCC enum value: kFoo}}
module attributes {t.a = #tarsel.fourcc<kFoo>} {}

// -----

// expected-error @+1 {{expected string, integer, or enum value for FourCC}}
module attributes {t.a = #tarsel.fourcc<BGRA>} {}

// -----

// expected-error @+1 {{expected string, integer, or enum value for FourCC}}
module attributes {t.a = #tarsel.fourcc<4294967296>} {}

// -----

// expected-error @+1 {{expected string, integer, or enum value for FourCC}}
module attributes {t.a = #tarsel.fourcc<-1>} {}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: triple}}
module attributes {t.a = #tarsel.target_spec<triple = "a", triple = "b", soc = "c">} {}

// -----

// expected-error @+1 {{expected ','}}
module attributes {t.a = #tarsel.target_spec<triple = "a", soc = "c">} {}

// -----

// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse TARSEL_TorchLocationExtrasAttr parameter 'stackTrace' which is to be a `::llvm::ArrayRef<StringAttr>`}}
module attributes {t.a = #tarsel<torch_location_extras()>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse TARSEL_QUIBLocationFrameAttr parameter 'codeSnippet' which is to be a `StringAttr`}}
module attributes {t.a = #tarsel<quib_location_frame_attr(method = "f", codeSnippet = 3, frontendAttribute =)>} {}

// -----

// expected-error @+1 {{For Bitmask compression scheme, both posWidth and crdWidth must be equal to 1.}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<bitmask, posWidth = 8, crdWidth = 1>} {}

// -----

// The width check comes first.
// expected-error @+1 {{posWidth must be 1, 2, 3, 4, 6, 8, 16, 32, or 64, got 5}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<bitmask, posWidth = 5, crdWidth = 1>} {}

// -----

// expected-error @+1 {{crdWidth must be 1, 2, 3, 4, 6, 8, 16, 32, or 64, got 7}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<coo, posWidth = 8, crdWidth = 7>} {}

// -----

// expected-error @+1 {{block-sparse compression schemes (BSR) require non-empty blockSize}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<bsr, posWidth = 32, crdWidth = 32>} {}

// -----

// expected-error @+1 {{BSR requires 2D block dimensions, got 3 dimensions}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<bsr, posWidth = 32, crdWidth = 32, blockSize = [2, 2, 2]>} {}

// -----

// expected-error @+1 {{blockSize should only be specified for block-sparse compression schemes (BSR)}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<csr, posWidth = 32, crdWidth = 32, blockSize = [2, 2]>} {}

// -----

// expected-error @+2 {{expected mlir::tarsel::CompressionScheme to be one of: bitmask, coo, csr, csc, bsr}}
// expected-error @+1 {{failed to parse TarselSparseTensorEncodingAttr parameter 'compressionScheme' which is to be a `mlir::tarsel::CompressionScheme`}}
module attributes {t.a = #tarsel.sparse_tensor_encoding<dense, posWidth = 32, crdWidth = 32>} {}

// -----

// expected-error @+1 {{encoding rank is different than tensor shape.}}
module attributes {t.a = tensor<2x3x4xf32, #tarsel<tensor_encoding(1, 0)>>} {}

// -----

// expected-error @+1 {{encoding dimension order should be permutation of the shape.}}
module attributes {t.a = tensor<2x3x4xf32, #tarsel<tensor_encoding(0, 0, 1)>>} {}

// -----

// expected-error @+1 {{encoding dimension order should be permutation of the shape.}}
module attributes {t.a = tensor<2x3x4xf32, #tarsel<tensor_encoding(0, 3, 1)>>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse TarselTensorEncodingAttr parameter 'dimsOrdering' which is to be a `::llvm::ArrayRef<int32_t>`}}
module attributes {t.a = #tarsel<tensor_encoding()>} {}

// -----

// expected-error @+1 {{expected a trailing type}}
module attributes {t.a = #tarsel.file_resource<"w.bin", 0 : i64>} {}

// -----

// expected-error @+1 {{invalid kind of type specified}}
module attributes {t.a = #tarsel.file_resource<"w.bin", 0 : i64> : i32} {}

// -----

// expected-error @+1 {{tarsel.enumerated_shapes key 'a' on argument #2 must contain non-negative integers}}
func.func @negative(%a: i32, %b: i32, %c: tensor<?xf32> {tarsel.enumerated_shapes = {a = [1, -1]}}) {
  return
}

// -----

// The sign of the first element is reported before the kind of the second.
// expected-error @+1 {{tarsel.enumerated_shapes key 'b' on argument #0 must contain non-negative integers}}
func.func @order(%c: tensor<?xf32> {tarsel.enumerated_shapes = {a = [], b = [-1, "x"]}}) {
  return
}

// -----

// expected-error @+1 {{tarsel.enumerated_shapes key 'a' on argument #0 must be an array of integers}}
func.func @scalar(%c: tensor<?xf32> {tarsel.enumerated_shapes = {a = 3}}) {
  return
}

// -----

// expected-error @+1 {{tarsel.enumerated_shapes key 'a' on argument #0 must be an array of integers}}
func.func @string(%c: tensor<?xf32> {tarsel.enumerated_shapes = {a = [1, "x"]}}) {
  return
}

// -----

// expected-error @+1 {{Named attribute tarsel.enumerated_shapes must contain a DictonaryAttr.}}
func.func @array(%c: tensor<?xf32> {tarsel.enumerated_shapes = [[1, 2]]}) {
  return
}
