//===- RegionTable.h - regions of a function by name ------------*- C++ -*-===//
//
// Which `zulk.region` bears a name, and which invocations name it. The table
// holds plain pointers and owns nothing; its user keeps it in step with every
// region and invocation it creates, renames or erases.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_REGIONTABLE_H
#define TARSEL_COMPILER_DIALECTS_ZULK_REGIONTABLE_H

#include "mlir/IR/Operation.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringMap.h"

namespace mlir::zulk {

class RegionOp;

class RegionTable {
public:
  /// Enters every region and invocation nested in `root`, in post-order.
  explicit RegionTable(Operation *root);

  /// Enters `region` under its name unless the name is taken, and makes sure
  /// the name has a (possibly empty) list of users.
  void addRegion(RegionOp region);
  /// Removes the first occurrence of `invocation` from every user list;
  /// emptied lists stay.
  void removeUser(Operation *invocation);
  /// Moves `invocation` to the users of `regionName`. The caller renames the
  /// invocation's `region_name` itself.
  void retargetUser(Operation *invocation, llvm::StringRef regionName);
  /// Forgets `regionName` in both maps.
  void eraseRegion(llvm::StringRef regionName);

  /// The region of each name; the first one entered when names repeat.
  llvm::StringMap<Operation *> regions;
  /// The invocations (`zulk.invoke_region`, `zulk.async_invoke_region`) of
  /// each name, in the order they were entered.
  llvm::StringMap<llvm::SmallVector<Operation *, 6>> users;
};

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_REGIONTABLE_H
