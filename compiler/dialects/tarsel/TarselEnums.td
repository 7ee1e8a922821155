//===- TarselEnums.td - enumerations of the model dialect -----------------===//

#ifndef TARSEL_TARSEL_ENUMS_TD
#define TARSEL_TARSEL_ENUMS_TD

include "mlir/IR/EnumAttr.td"

// The keyword enumerations are wrapped by attributes of their own (see
// TarselAttrs.td); the two integer-backed ones are checked views on i32
// integer attributes.
class Tarsel_KeywordEnum<string name, string summary, list<I32EnumAttrCase> cases>
    : I32EnumAttr<name, summary, cases> {
  let cppNamespace = "mlir::tarsel";
  let genSpecializedAttr = 0;
}

def Tarsel_Approximate : Tarsel_KeywordEnum<"Approximate",
    "approximation of an activation", [
      I32EnumAttrCase<"none", 0>,
      I32EnumAttrCase<"tanh", 1>,
      I32EnumAttrCase<"sigmoid", 2>]>;

def Tarsel_Compilation : Tarsel_KeywordEnum<"Compilation",
    "compilation kind of a target", [
      I32EnumAttrCase<"full", 0>,
      I32EnumAttrCase<"partial", 1>,
      I32EnumAttrCase<"finalized", 2>]>;

def Tarsel_PaddingMode : Tarsel_KeywordEnum<"PaddingMode", "padding mode", [
      I32EnumAttrCase<"circular", 0>,
      I32EnumAttrCase<"constant", 1>,
      I32EnumAttrCase<"reflect", 2>,
      I32EnumAttrCase<"replicate", 3>,
      I32EnumAttrCase<"symmetric", 4>]>;

def Tarsel_InterpolationMode : Tarsel_KeywordEnum<"InterpolationMode",
    "interpolation mode", [
      I32EnumAttrCase<"linear", 0>,
      I32EnumAttrCase<"nearest_neighbor", 1>]>;

def Tarsel_SamplingMode : Tarsel_KeywordEnum<"SamplingMode", "sampling mode", [
      I32EnumAttrCase<"half_pixel", 0>,
      I32EnumAttrCase<"align_corners", 1>]>;

def Tarsel_ScatterMode : Tarsel_KeywordEnum<"ScatterMode",
    "Tarsel ScatterAlongAxis Op's mode to use: 'update' | 'add' | 'sub' | "
    # "'mul' | 'div' | 'max' | 'min'", [
      I32EnumAttrCase<"update", 0>,
      I32EnumAttrCase<"add", 1>,
      I32EnumAttrCase<"sub", 2>,
      I32EnumAttrCase<"mul", 3>,
      I32EnumAttrCase<"div", 4>,
      I32EnumAttrCase<"max", 5>,
      I32EnumAttrCase<"min", 6>]>;

def Tarsel_CompressionScheme : I32EnumAttr<"CompressionScheme",
    "compression scheme of a sparse tensor", [
      I32EnumAttrCase<"bitmask", 0>,
      I32EnumAttrCase<"coo", 1>,
      I32EnumAttrCase<"csr", 2>,
      I32EnumAttrCase<"csc", 3>,
      I32EnumAttrCase<"bsr", 4>]> {
  let cppNamespace = "mlir::tarsel";
}

def Tarsel_ScanOpCombiner : I32EnumAttr<"ScanOpCombiner",
    "operation to use in scan : 'sum' | 'product' | 'min' | 'max'", [
      I32EnumAttrCase<"sum", 0>,
      I32EnumAttrCase<"product", 1>,
      I32EnumAttrCase<"min", 2>,
      I32EnumAttrCase<"max", 3>]> {
  let cppNamespace = "mlir::tarsel";
}

// Pixel formats. Any 32-bit value is a valid code; these are the named ones.
def Tarsel_FourCCCode : I32EnumAttr<"FourCCCode", "pixel format", [
      I32EnumAttrCase<"kUnknown", 0>,
      I32EnumAttrCase<"k24RGB", 24>,
      I32EnumAttrCase<"k32ARGB", 32>,
      I32EnumAttrCase<"k32BGRA", 1111970369>,
      I32EnumAttrCase<"k420YpCbCr8Planar", 2033463856>]> {
  let cppNamespace = "mlir::tarsel";
  let genSpecializedAttr = 0;
}

#endif // TARSEL_TARSEL_ENUMS_TD
