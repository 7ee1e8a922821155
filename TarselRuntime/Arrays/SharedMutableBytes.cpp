#include "TarselRuntime/Arrays/SharedMutableBytes.h"

#include "TarselRuntime/Support/Log.h"

#include <cstdlib>
#include <exception>
#include <string>

namespace TarselRuntime {

SharedMutableBytes::~SharedMutableBytes() {
  if (!deallocator_)
    return;
  // A destructor cannot pass an error on; a failing deallocator is logged and
  // the object still goes away.
  try {
    deallocator_(buffer_);
  } catch (const std::exception &error) {
    Log::emit(std::string("Deallocator of a shared byte buffer failed: ") + error.what(),
              Log::Severity::error);
  } catch (...) {
    Log::emit("Deallocator of a shared byte buffer failed", Log::Severity::error);
  }
  deallocator_ = nullptr;
}

void SharedMutableBytes::freeHeapBlock(Buffer buffer) {
  if (buffer.start)
    std::free(buffer.start);
}

} // namespace TarselRuntime
