//===- HandleOps.td - handles and the tokens that order them --------------===//
//
// State that a graph receives and updates is reached through handles
// (`!tarsel.handle<T>`); tokens (`!tarsel.token`) order the accesses to it.
// `tarsel.read_handle` and `tarsel.write_handle` take the token of the
// preceding access and give a new one; `tarsel.create_token` makes a token
// from nothing and `tarsel.join_token` merges tokens, which must stand for
// one handle. The ops declare no memory effects: only the token chain orders
// them. Hand-written semantics are in HandleOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_HANDLE_OPS_TD
#define TARSEL_HANDLE_OPS_TD

include "TarselOpBase.td"
include "mlir/IR/OpAsmInterface.td"

// The token operand at `token` comes from a read or write of the handle
// operand at `handle`, or from anything that is not a handle access.
class Tarsel_TokenOfSameHandle<int handle, int token>
    : PredOpTrait<"input token must come from an operation on the same handle",
                  CPred<"::mlir::tarsel::tokenMayFollowAccessOf($_op.getOperand("
                        # token # "), $_op.getOperand(" # handle # "))">>;

def Tarsel_CreateTokenOp
    : Tarsel_Op<"create_token", [Pure, Tarsel_OwnInferenceExactRefinement]> {
  let summary = "a fresh token that orders no earlier access";
  let results = (outs TokenValue:$result);
  let assemblyFormat = "`:` type($result) attr-dict";
}

def Tarsel_JoinTokenOp
    : Tarsel_Op<"join_token", [Pure, Tarsel_OwnInferenceExactRefinement]> {
  let summary = "one token that follows all the given ones";
  let arguments = (ins TokenValue:$token, Variadic<TokenValue>:$tokens);
  let results = (outs TokenValue:$result);
  let assemblyFormat = [{
    $token (`,` $tokens^)? `:` `(` type($token) (`,` type($tokens)^)? `)` `->`
    type($result) attr-dict
  }];
  let hasVerifier = 1;
}

def Tarsel_ReadHandleOp
    : Tarsel_Op<"read_handle", [Pure, Tarsel_OwnInferenceExactRefinement,
                                DeclareOpInterfaceMethods<OpAsmOpInterface,
                                                          ["getAsmResultNames"]>,
                                Tarsel_TokenOfSameHandle<0, 1>]> {
  let summary = "the value behind a handle, after the access its token orders";
  let arguments = (ins HandleValue:$handle, TokenValue:$token);
  let results = (outs AnyType:$output, TokenValue:$out_token);
  let assemblyFormat = [{
    $handle `,` $token `:` `(` type($handle) `,` type($token) `)` `->`
    `(` type($output) `,` type($out_token) `)` attr-dict
  }];
  let hasVerifier = 1;
}

def Tarsel_WriteHandleOp
    : Tarsel_Op<"write_handle", [Pure, Tarsel_OwnInferenceExactRefinement,
                                 Tarsel_TokenOfSameHandle<0, 2>]> {
  let summary = "stores a value behind a handle, after the access its token orders";
  let arguments = (ins HandleValue:$handle, AnyType:$value, TokenValue:$token);
  let results = (outs TokenValue:$result);
  let assemblyFormat = [{
    $handle `,` $value `,` $token `:` `(` type($handle) `,` type($value) `,`
    type($token) `)` `->` type($result) attr-dict
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_HANDLE_OPS_TD
