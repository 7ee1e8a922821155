#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"

namespace TarselRuntime {

using TarselCommon::CodingPath;

// --- KernelDescriptor -------------------------------------------------------------

KernelDescriptor::KernelDescriptor(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex,
                                   uint64_t zulkId, Location location)
    : symbol_(std::move(program), symbolIndex), zulkId_(zulkId), location_(std::move(location)) {}

KernelType KernelDescriptor::type() const {
  switch (symbol_.parsedName().symbolType()) {
  case SymbolType::initialize: return KernelType::initialize;
  case SymbolType::prepare: return KernelType::prepare;
  case SymbolType::reshape: return KernelType::reshape;
  case SymbolType::inferType: return KernelType::typeInference;
  case SymbolType::inferValue:
    return symbol_.hasComputeStreamInput() ? KernelType::encodingValueInference : KernelType::valueInference;
  case SymbolType::workspaceInitialize:
  case SymbolType::destroy:
  case SymbolType::encode:
  case SymbolType::function: return KernelType::valueInference;
  }
  return KernelType::valueInference;
}

std::string KernelDescriptor::name() const { return symbol_.parsedName().name(); }

AttributeProvider KernelDescriptor::attributes() const { return symbol_.attributes(); }

int64_t KernelDescriptor::outputCount() const { return static_cast<int64_t>(symbol_.outputTypeCount()); }

ArgumentIntent KernelDescriptor::outputIntent(int64_t position) const {
  const auto count = static_cast<int64_t>(symbol_.outputIntentCount());
  if (position < 0 || position >= count)
    symbol_.failCall("Output position " + std::to_string(position) +
                     " is out of range: the symbol records intents for " + std::to_string(count) +
                     " outputs.");
  return symbol_.outputIntent(static_cast<std::size_t>(position));
}

KernelDescriptor::DebugInfo KernelDescriptor::debugInfo() const {
  DebugInfo info;
  info.zulkId = zulkId_;
  info.sourceLocations = location_.flattenedLocations();
  info.name = name();
  info.metadatas = location_.collectNested();
  return info;
}

// --- DebugInfo ----------------------------------------------------------------------

namespace {

template <class T> std::string bracketedList(const std::vector<T> &elements) {
  std::string text = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i != 0)
      text += ", ";
    text += elements[i].description();
  }
  text += ']';
  return text;
}

} // namespace

std::string KernelDescriptor::DebugInfo::description() const {
  std::string text = "KernelDescriptor.DebugInfo";
  text += "\n  name: " + name;
  text += "\n  zulkId: " + std::to_string(zulkId);
  text += "\n  sourceLocations: " + bracketedList(sourceLocations);
  if (!metadatas.empty())
    text += "\n  metadatas: " + bracketedList(metadatas);
  return text;
}

KernelDescriptor::DebugInfo KernelDescriptor::DebugInfo::fromJSON(const llvm::json::Value &value,
                                                                  const CodingPath &path) {
  const llvm::json::Object &object = TarselCommon::readObject(value, path);
  DebugInfo info;
  const CodingPath zulkIdPath = path.appending("zulkId");
  info.zulkId = TarselCommon::readUInt64(TarselCommon::readMember(object, "zulkId", path), zulkIdPath);
  const CodingPath locationsPath = path.appending("sourceLocations");
  const llvm::json::Array &locations =
      TarselCommon::readArray(TarselCommon::readMember(object, "sourceLocations", path), locationsPath);
  info.sourceLocations.reserve(locations.size());
  for (std::size_t i = 0; i < locations.size(); ++i)
    info.sourceLocations.push_back(FileLocation::fromJSON(locations[i], locationsPath.appending(i)));
  info.name = TarselCommon::readString(TarselCommon::readMember(object, "name", path), path.appending("name"));
  info.metadatas =
      metadataListFromJSON(TarselCommon::readMember(object, "metadatas", path), path.appending("metadatas"));
  return info;
}

llvm::json::Value toJSON(const KernelDescriptor::DebugInfo &debugInfo) {
  llvm::json::Array locations;
  locations.reserve(debugInfo.sourceLocations.size());
  for (const FileLocation &location : debugInfo.sourceLocations)
    locations.push_back(toJSON(location));
  return llvm::json::Object{
      {"zulkId", debugInfo.zulkId},
      {"sourceLocations", std::move(locations)},
      {"name", TarselCommon::jsonString(debugInfo.name)},
      {"metadatas", metadataListToJSON(debugInfo.metadatas)},
  };
}

} // namespace TarselRuntime
