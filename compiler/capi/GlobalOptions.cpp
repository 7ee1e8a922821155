#include "GlobalOptions.h"

#include "llvm/ADT/DenseMap.h"

#include <mutex>

namespace mlir::quibc {
namespace {

struct RunningPassManagers {
  std::mutex mutex;
  llvm::DenseMap<const OpPassManager *, const GlobalOptionsRecord *> map;
};

RunningPassManagers &runningPassManagers() {
  static RunningPassManagers instance;
  return instance;
}

const GlobalOptionsRecord &defaultGlobalOptions() {
  static const GlobalOptionsRecord record;
  return record;
}

} // namespace

void GlobalOptionsRecord::sendToLog(llvm::StringRef text) const {
  if (log)
    log(logContext, text.data(), text.size());
}

const ExternalRewriterRecord *GlobalOptionsRecord::findRewriter(llvm::StringRef name) const {
  auto it = externalRewriters.find(name);
  return it == externalRewriters.end() ? nullptr : &it->second;
}

const GlobalOptionsRecord &lookupGlobalOptions(const OpPassManager &pm) {
  RunningPassManagers &running = runningPassManagers();
  std::lock_guard<std::mutex> lock(running.mutex);
  auto it = running.map.find(&pm);
  return it == running.map.end() ? defaultGlobalOptions() : *it->second;
}

RunningPassManagerRegistration::RunningPassManagerRegistration(
    const OpPassManager &pm, const GlobalOptionsRecord &options)
    : pm_(pm) {
  RunningPassManagers &running = runningPassManagers();
  std::lock_guard<std::mutex> lock(running.mutex);
  running.map[&pm] = &options;
}

RunningPassManagerRegistration::~RunningPassManagerRegistration() {
  RunningPassManagers &running = runningPassManagers();
  std::lock_guard<std::mutex> lock(running.mutex);
  running.map.erase(&pm_);
}

} // namespace mlir::quibc
