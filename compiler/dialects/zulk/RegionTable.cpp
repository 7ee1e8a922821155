//===- RegionTable.cpp - regions of a function by name --------------------===//

#include "compiler/dialects/zulk/RegionTable.h"

#include "compiler/dialects/zulk/ZulkDialect.h"

using namespace mlir;
using namespace mlir::zulk;

RegionTable::RegionTable(Operation *root) {
  root->walk([&](Operation *op) {
    if (auto region = dyn_cast<RegionOp>(op))
      regions.try_emplace(region.getName(), op);
    else if (auto invoke = dyn_cast<InvokeRegionOp>(op))
      users[invoke.getRegionName()].push_back(op);
    else if (auto invoke = dyn_cast<AsyncInvokeRegionOp>(op))
      users[invoke.getRegionName()].push_back(op);
  });
}

void RegionTable::addRegion(RegionOp region) {
  regions.try_emplace(region.getName(), region.getOperation());
  users.try_emplace(region.getName());
}

void RegionTable::removeUser(Operation *invocation) {
  for (auto &entry : users) {
    auto &list = entry.second;
    auto found = llvm::find(list, invocation);
    if (found != list.end())
      list.erase(found);
  }
}

void RegionTable::retargetUser(Operation *invocation, StringRef regionName) {
  removeUser(invocation);
  users[regionName].push_back(invocation);
}

void RegionTable::eraseRegion(StringRef regionName) {
  regions.erase(regionName);
  users.erase(regionName);
}
