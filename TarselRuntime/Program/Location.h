#pragma once
// Where a program operation came from: a source file position, a call site,
// a fusion of several locations, a named scope, an operation identifier, or
// nothing known. Every case but `unknown` carries a list of Metadata.
//
// Locations are immutable values. Nested locations live in shared,
// reference-counted nodes, so copying a location never copies its subtree.

#include "TarselRuntime/Program/Metadata.h"

#include "TarselCommon/JSONCoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TarselRuntime {

/// Deepest nesting of locations (a call's caller or callee, a fused
/// location's parts, a named location's child) that decoding accepts, from
/// JSON and from the program's location dictionaries. Locations are walked
/// recursively (text, equality, hashing, JSON), so the bound keeps hostile
/// input from exhausting the stack.
inline constexpr unsigned maximumLocationNestingDepth = 128;

struct FileLocation;
struct CallSiteLocation;
struct FusedLocation;
struct NamedLocation;
struct OpIDLocation;

class Location {
public:
  /// The cases, in the order of Payload's alternatives; `unknown` last.
  enum class Case : uint8_t { file, call, fused, named, opID, unknown };

  /// `unknown`.
  Location() noexcept = default;

  static Location file(FileLocation location, std::vector<Metadata> metadata = {});
  static Location call(CallSiteLocation location, std::vector<Metadata> metadata = {});
  static Location fused(FusedLocation location, std::vector<Metadata> metadata = {});
  static Location named(NamedLocation location, std::vector<Metadata> metadata = {});
  static Location opID(OpIDLocation location, std::vector<Metadata> metadata = {});
  static Location unknown() noexcept { return Location(); }

  Case locationCase() const noexcept;
  /// The payload of case T, or null when the location holds another case.
  template <class T> const T *getIf() const noexcept;
  /// The location's own metadata; empty for `unknown`.
  const std::vector<Metadata> &metadata() const noexcept;

  /// The case's name, which is also its member name in the JSON form.
  static std::string_view caseName(Case locationCase) noexcept;

  /// "unknown", or the payload's text followed, when the location has
  /// metadata, by " [" + the entries' texts joined with ", " + "]".
  std::string description() const;

  /// Every file location of the tree, breadth first.
  std::vector<FileLocation> flattenedLocations() const;
  /// The metadata of this location and of every nested one: own entries
  /// first; a call's callee before its caller.
  std::vector<Metadata> collectNested() const;
  /// The same location with `metadata` as its own metadata; `unknown`
  /// stays `unknown`.
  Location withMetadata(std::vector<Metadata> metadata) const;

  size_t hashValue() const noexcept;

  /// The one-member object form: {"<case>": {"_0": payload, "_1": [metadata]}}
  /// or {"unknown": {}}. Throws TarselCommon::DecodingError; nesting deeper
  /// than maximumLocationNestingDepth fails with dataCorrupted.
  static Location fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

  friend bool operator==(const Location &, const Location &) noexcept;

private:
  struct Node;
  explicit Location(std::shared_ptr<const Node> node) noexcept : node_(std::move(node)) {}

  std::shared_ptr<const Node> node_; // null for `unknown`
};

struct FileLocation {
  std::string fileName;
  int64_t line = 0;
  int64_t column = 0;
  std::optional<int64_t> endLine;
  std::optional<int64_t> endColumn;

  /// file(NAME:LINE:COLUMN), with -END_LINE:END_COLUMN before the closing
  /// parenthesis only when both ends are present.
  std::string description() const;
  size_t hashValue() const noexcept;
  static FileLocation fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});
  friend bool operator==(const FileLocation &, const FileLocation &) = default;
};

struct CallSiteLocation {
  Location caller;
  Location callee;

  /// call(CALLER → CALLEE).
  std::string description() const;
  size_t hashValue() const noexcept;
  static CallSiteLocation fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});
  friend bool operator==(const CallSiteLocation &, const CallSiteLocation &) = default;
};

struct FusedLocation {
  std::vector<Location> subLocations;

  /// fused[A, B, ...].
  std::string description() const;
  size_t hashValue() const noexcept;
  static FusedLocation fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});
  friend bool operator==(const FusedLocation &, const FusedLocation &) = default;
};

struct NamedLocation {
  std::string name;
  std::optional<Location> subLocation;

  /// named('NAME') or named('NAME': SUB).
  std::string description() const;
  size_t hashValue() const noexcept;
  static NamedLocation fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});
  friend bool operator==(const NamedLocation &, const NamedLocation &) = default;
};

struct OpIDLocation {
  int64_t opID = 0;

  /// op_id(N).
  std::string description() const;
  size_t hashValue() const noexcept;
  static OpIDLocation fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});
  friend bool operator==(const OpIDLocation &, const OpIDLocation &) = default;
};

struct Location::Node {
  using Payload = std::variant<FileLocation, CallSiteLocation, FusedLocation, NamedLocation, OpIDLocation>;
  Payload payload;
  std::vector<Metadata> metadata;
};

template <class T> const T *Location::getIf() const noexcept {
  return node_ ? std::get_if<T>(&node_->payload) : nullptr;
}

llvm::json::Value toJSON(const Location &location);
llvm::json::Value toJSON(const FileLocation &location);
llvm::json::Value toJSON(const CallSiteLocation &location);
llvm::json::Value toJSON(const FusedLocation &location);
llvm::json::Value toJSON(const NamedLocation &location);
llvm::json::Value toJSON(const OpIDLocation &location);

} // namespace TarselRuntime

template <> struct std::hash<TarselRuntime::Location> {
  size_t operator()(const TarselRuntime::Location &location) const noexcept { return location.hashValue(); }
};
template <> struct std::hash<TarselRuntime::FileLocation> {
  size_t operator()(const TarselRuntime::FileLocation &location) const noexcept {
    return location.hashValue();
  }
};
template <> struct std::hash<TarselRuntime::CallSiteLocation> {
  size_t operator()(const TarselRuntime::CallSiteLocation &location) const noexcept {
    return location.hashValue();
  }
};
template <> struct std::hash<TarselRuntime::FusedLocation> {
  size_t operator()(const TarselRuntime::FusedLocation &location) const noexcept {
    return location.hashValue();
  }
};
template <> struct std::hash<TarselRuntime::NamedLocation> {
  size_t operator()(const TarselRuntime::NamedLocation &location) const noexcept {
    return location.hashValue();
  }
};
template <> struct std::hash<TarselRuntime::OpIDLocation> {
  size_t operator()(const TarselRuntime::OpIDLocation &location) const noexcept {
    return location.hashValue();
  }
};
