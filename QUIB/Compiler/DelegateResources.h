#pragma once
// Where a delegate's resources lie beside a program file.

#include <optional>
#include <string>

namespace QUIB {

/// The directory beside `programURL` named after the file without its
/// extension followed by "-delegates" when that directory exists, else the
/// directory that holds the file.
std::string delegateResourcesURL(const std::string &programURL);

/// `baseDirectory`/`generatorIdentifier` when anything exists there, else
/// nothing; logs which at info through the engine's compiler log.
std::optional<std::string> findDelegateResources(const std::string &generatorIdentifier,
                                                 const std::string &baseDirectory);

} // namespace QUIB
