#pragma once
// Where the on-disk resources that a delegate compiler left beside a program
// file are found. For a program file with stem S in directory D, the
// delegate directory is D/S-delegates when that is a directory, else D
// itself; the resources of delegate N are the file or directory N inside it.

#include "TarselRuntime/Program/ZulkProgram.h"

#include <optional>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// The path of the resources of delegate `delegateName`, or none when the
/// program was not loaded from a file or nothing exists at that path. The
/// name must be one plain path component: an empty name, "." or "..", or a
/// name containing a path separator or a zero byte is never found, so that
/// a name cannot reach outside the delegate directory. Each lookup logs the
/// outcome at severity info. Never throws.
std::optional<std::string> delegateResources(const Zulk::Program &program,
                                              std::string_view delegateName) noexcept;

} // namespace TarselRuntime
