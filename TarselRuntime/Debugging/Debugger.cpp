#include "TarselRuntime/Debugging/Debugger.h"

#include "TarselRuntime/Debugging/DebuggerHooks.h"
#include "TarselRuntime/Debugging/InferValueWrapper.h"
#include "TarselRuntime/Execution/DebuggerAttachment.h"
#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Kernel/OperandList.h"

#include "llvm/Support/Regex.h"

#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace TarselRuntime {

namespace {

constexpr uint64_t allOnes = std::numeric_limits<uint64_t>::max();

/// The debugger's process-wide state, made on first use.
struct DebuggerGlobals {
  std::mutex breakpointMutex;
  std::vector<Debugger::BreakpointLocation> breakpoints;
  std::atomic<bool> useIntermediateLoggerForDelegatesOnly{true};
  WeakRegistry<const CallTable> callTableRegistry;
  std::mutex handlerMutex;
  Debugger::DidLogOutputHandler didLogOutputHandler;
};

DebuggerGlobals &globals() {
  static DebuggerGlobals instance;
  return instance;
}

/// Whether `fileName` contains a match of `pattern`; a pattern that does not
/// compile matches nothing.
bool fileNameMatches(const std::string &pattern, std::string_view fileName) {
  llvm::Regex regex(pattern);
  if (!regex.isValid())
    return false;
  return regex.match(llvm::StringRef(fileName.data(), fileName.size()));
}

/// Whether the line and column that the breakpoint sets are the location's.
bool positionMatches(const Debugger::BreakpointLocation::SourceLocation &breakpoint, const FileLocation &location) {
  return (!breakpoint.line || *breakpoint.line == location.line) &&
         (!breakpoint.column || *breakpoint.column == location.column);
}

/// A source-location breakpoint against one file location.
bool sourceLocationHits(const Debugger::BreakpointLocation::SourceLocation &breakpoint, const FileLocation &location) {
  return positionMatches(breakpoint, location) && fileNameMatches(breakpoint.filePattern, location.fileName);
}

/// The file locations of operation `opId` of the reader; none when it has
/// no location or the location cannot be built.
std::vector<FileLocation> fileLocationsOf(const DebugInfoReader &reader, uint64_t opId) {
  try {
    return reader.location(opId).flattenedLocations();
  } catch (const std::exception &) {
    return {};
  }
}

/// The operations of the reader whose location matches a source-location
/// breakpoint; other breakpoints match nothing here.
std::set<uint64_t> matchingOperations(const DebugInfoReader &reader, const Debugger::BreakpointLocation &breakpoint) {
  std::set<uint64_t> matched;
  const auto *source = std::get_if<Debugger::BreakpointLocation::SourceLocation>(&breakpoint.value());
  if (source == nullptr)
    return matched;
  // Compiled once for the whole file.
  const llvm::Regex pattern(source->filePattern);
  if (!pattern.isValid())
    return matched;
  for (const DebugInfoReader::OperationEntry &entry : reader.operationEntries()) {
    if (matched.contains(entry.opId))
      continue;
    for (const FileLocation &location : fileLocationsOf(reader, entry.opId))
      if (positionMatches(*source, location) && pattern.match(location.fileName)) {
        matched.insert(entry.opId);
        break;
      }
  }
  return matched;
}

/// A delegate operation that matched a breakpoint, and the identifier of
/// the delegate whose debug information lists it.
struct DelegateMatch {
  uint64_t opId;
  std::string delegateIdentifier;
};

/// What the breakpoint callback keeps.
struct BreakpointResolution {
  IntermediateLogger oldLogger;
  std::unordered_set<TarselCommon::CompileIdentifiers> pairs;
  std::map<uint64_t, std::vector<DelegateMatch>> map;
  std::vector<std::shared_ptr<DebugInfoReader>> readers;
  std::shared_ptr<DebugInfoReader> mainReader;
};

std::string readerIdentifier(const DebugInfoReader &reader) {
  const std::optional<std::string_view> identifier = reader.identifier();
  return identifier ? std::string(*identifier) : std::string();
}

/// The debug information presented for output of the logged pair
/// (id, delegateId).
KernelDescriptor::DebugInfo breakpointDebugInfo(const BreakpointResolution &resolution, uint64_t id,
                                                uint64_t delegateId) {
  KernelDescriptor::DebugInfo info;
  info.zulkId = id;
  const auto entry = resolution.map.find(id);
  if (entry == resolution.map.end()) {
    if (resolution.mainReader)
      info.sourceLocations = fileLocationsOf(*resolution.mainReader, id);
    info.name = "zulk_" + std::to_string(id);
    return info;
  }
  std::optional<std::string> firstIdentifier;
  for (const DelegateMatch &match : entry->second) {
    if (match.opId != delegateId)
      continue;
    if (!firstIdentifier)
      firstIdentifier = match.delegateIdentifier;
    for (const auto &reader : resolution.readers) {
      if (reader->isMainProgramDebugInfo() || readerIdentifier(*reader) != match.delegateIdentifier)
        continue;
      for (FileLocation &location : fileLocationsOf(*reader, match.opId))
        info.sourceLocations.push_back(std::move(location));
      break;
    }
  }
  if (!firstIdentifier || firstIdentifier->empty())
    info.name = std::to_string(delegateId);
  else if (delegateId == allOnes)
    info.name = *firstIdentifier;
  else
    info.name = *firstIdentifier + "_" + std::to_string(delegateId);
  return info;
}

void breakpointCallback(const BreakpointResolution &resolution, const Intermediate::Views &views,
                        const TarselCommon::CompileIdentifiers &compileIds,
                        const std::vector<Intermediate::LogMessage> &messages) {
  if (resolution.oldLogger.isEnabled() && resolution.oldLogger.logIntermediateOps().contains(compileIds))
    resolution.oldLogger.logIntermediates()(views, compileIds, messages);

  if (debuggerState() != DebuggerState::active || !resolution.pairs.contains(compileIds) ||
      views.kind() != Intermediate::Kind::output)
    return;
  const KernelDescriptor::DebugInfo debugInfo =
      breakpointDebugInfo(resolution, compileIds.id(), compileIds.delegateId());
  for (const Intermediate::Identifier &identifier : views.keys()) {
    const auto found = views.operands().find(identifier);
    if (found == views.operands().end())
      continue;
    std::optional<SharedNDArray> array;
    try {
      array = detail::sharedNDArrayOf(found->second);
    } catch (const std::exception &) {
      continue; // an array the debugger cannot hold (negative strides)
    }
    if (!array)
      continue;
    const NDArrayLifetimeGuard guard(std::vector<SharedNDArray>{std::move(*array)});
    const Debugger::PresentedArguments presented({&guard}, &debugInfo);
    Debugger::didLogOutput(guard, identifier.position, debugInfo);
  }
}

} // namespace

// --- BreakpointLocation --------------------------------------------------------

std::string Debugger::BreakpointLocation::description() const {
  if (const auto *source = std::get_if<SourceLocation>(&value_)) {
    std::string text = "file: " + source->filePattern;
    if (source->line) {
      text += ":" + std::to_string(*source->line);
      if (source->column)
        text += ":" + std::to_string(*source->column);
    }
    return text;
  }
  if (const auto *name = std::get_if<OperationName>(&value_))
    return "op: " + name->name;
  return "zulkID: " + std::to_string(std::get<ZulkID>(value_).id);
}

bool Debugger::BreakpointLocation::matches(const std::optional<std::string> &fileName, std::optional<int64_t> line,
                                           std::optional<int64_t> column,
                                           const std::optional<std::string> &operationName,
                                           std::optional<uint64_t> zulkID) const {
  if (const auto *source = std::get_if<SourceLocation>(&value_)) {
    if (!fileName || !fileNameMatches(source->filePattern, *fileName))
      return false;
    if (source->line && (!line || *line != *source->line))
      return false;
    if (source->column && (!column || *column != *source->column))
      return false;
    return true;
  }
  if (const auto *name = std::get_if<OperationName>(&value_))
    return operationName && *operationName == name->name;
  return zulkID && *zulkID == std::get<ZulkID>(value_).id;
}

// --- Breakpoint list -------------------------------------------------------------

void Debugger::addBreakpoints(std::span<const BreakpointLocation> locations) {
  DebuggerGlobals &state = globals();
  std::lock_guard lock(state.breakpointMutex);
  state.breakpoints.insert(state.breakpoints.end(), locations.begin(), locations.end());
}

void Debugger::clearBreakpoints() {
  DebuggerGlobals &state = globals();
  std::lock_guard lock(state.breakpointMutex);
  state.breakpoints.clear();
}

std::vector<Debugger::BreakpointLocation> Debugger::breakpoints() {
  DebuggerGlobals &state = globals();
  std::lock_guard lock(state.breakpointMutex);
  return state.breakpoints;
}

std::atomic<bool> &Debugger::useIntermediateLoggerForDelegatesOnly() noexcept {
  return globals().useIntermediateLoggerForDelegatesOnly;
}

bool Debugger::hitsBreakpoint(const KernelDescriptor::DebugInfo &debugInfo) {
  DebuggerGlobals &state = globals();
  for (const FileLocation &location : debugInfo.sourceLocations) {
    std::lock_guard lock(state.breakpointMutex);
    for (const BreakpointLocation &breakpoint : state.breakpoints) {
      const auto *source = std::get_if<BreakpointLocation::SourceLocation>(&breakpoint.value());
      if (source && sourceLocationHits(*source, location))
        return true;
    }
  }
  std::lock_guard lock(state.breakpointMutex);
  for (const BreakpointLocation &breakpoint : state.breakpoints) {
    const auto *name = std::get_if<BreakpointLocation::OperationName>(&breakpoint.value());
    if (name && name->name == debugInfo.name)
      return true;
  }
  for (const BreakpointLocation &breakpoint : state.breakpoints) {
    const auto *id = std::get_if<BreakpointLocation::ZulkID>(&breakpoint.value());
    if (id && id->id == debugInfo.zulkId)
      return true;
  }
  return false;
}

// --- Stopping point ----------------------------------------------------------------

void Debugger::setDidLogOutputHandler(DidLogOutputHandler handler) {
  DebuggerGlobals &state = globals();
  std::lock_guard lock(state.handlerMutex);
  state.didLogOutputHandler = std::move(handler);
}

void Debugger::didLogOutput(const NDArrayLifetimeGuard &output, int64_t index,
                            const KernelDescriptor::DebugInfo &debugInfo) {
  DidLogOutputHandler handler;
  {
    DebuggerGlobals &state = globals();
    std::lock_guard lock(state.handlerMutex);
    handler = state.didLogOutputHandler;
  }
  if (handler)
    handler(output, index, debugInfo);
  // Keeps the call from being folded away when no handler is installed.
  asm volatile("" ::: "memory");
}

// --- Control -----------------------------------------------------------------------

namespace {

/// This debugger as execution sees it.
class InProcessDebugger final : public DebuggerAttachment {
public:
  Callable wrapForDebugging(Callable callable) const override {
    return InferValueWrapper::wrapForDebugging(std::move(callable));
  }
  IntermediateLogger breakpointLogger(std::span<const std::shared_ptr<DebugInfoReader>> readers,
                                      const IntermediateLogger &logger) const override {
    return makeBreakpointLogger(readers, logger);
  }
};

const InProcessDebugger inProcessDebugger;

/// Attaches the debugger as soon as this file is part of the program (the
/// model layer always links it), so that call tables built before the
/// first activation are wrapped too.
[[maybe_unused]] const bool attachedAtLoad = (attachDebugger(&inProcessDebugger), true);

} // namespace

void initializeDebugger() { attachDebugger(&inProcessDebugger); }

void activateDebugger() {
  attachDebugger(&inProcessDebugger);
  if (exchangeDebuggerState(DebuggerState::active) == DebuggerState::inactive)
    Debugger::clearBreakpoints();
  // Call tables need no update: their value-inference kernels were wrapped
  // when they were built and read the state on every call.
}

void deactivateDebugger() {
  if (exchangeDebuggerState(DebuggerState::inactive) == DebuggerState::active)
    Debugger::clearBreakpoints();
}

void registerCallTable(const std::shared_ptr<const CallTable> &callTable) {
  if (callTable)
    globals().callTableRegistry.registerObject(callTable);
}

std::vector<std::shared_ptr<const CallTable>> registeredCallTables() { return globals().callTableRegistry.allValues(); }

// --- Breakpoint logger ---------------------------------------------------------------

IntermediateLogger makeBreakpointLogger(std::span<const std::shared_ptr<DebugInfoReader>> readers,
                                        const IntermediateLogger &logger) {
  const std::vector<Debugger::BreakpointLocation> snapshot = Debugger::breakpoints();
  if (snapshot.empty() && readers.empty())
    return logger;

  std::shared_ptr<DebugInfoReader> mainReader;
  for (const auto &reader : readers)
    if (reader && reader->isMainProgramDebugInfo()) {
      mainReader = reader;
      break;
    }

  std::map<uint64_t, std::vector<DelegateMatch>> map;
  if (mainReader) {
    for (const Debugger::BreakpointLocation &breakpoint : snapshot) {
      const std::set<uint64_t> mainMatches = matchingOperations(*mainReader, breakpoint);
      if (mainMatches.empty())
        continue;
      std::vector<DelegateMatch> delegateMatches;
      for (const auto &reader : readers) {
        if (!reader || reader->isMainProgramDebugInfo())
          continue;
        const std::string identifier = readerIdentifier(*reader);
        for (uint64_t opId : matchingOperations(*reader, breakpoint))
          delegateMatches.push_back({opId, identifier});
      }
      for (uint64_t opId : mainMatches) {
        std::vector<DelegateMatch> &list = map[opId];
        list.insert(list.end(), delegateMatches.begin(), delegateMatches.end());
      }
    }
  }
  if (Debugger::useIntermediateLoggerForDelegatesOnly().load())
    std::erase_if(map, [](const auto &entry) { return entry.second.empty(); });
  if (map.empty())
    return logger;

  auto resolution = std::make_shared<BreakpointResolution>();
  resolution->oldLogger = logger;
  for (const auto &[mainOp, list] : map)
    for (const DelegateMatch &match : list)
      resolution->pairs.insert(TarselCommon::CompileIdentifiers(mainOp, match.opId));
  resolution->map = std::move(map);
  resolution->readers.assign(readers.begin(), readers.end());
  resolution->mainReader = std::move(mainReader);

  IntermediateLogger::Configuration configuration = logger.configuration();
  IntermediateLogger::Configuration::OperationSet operations = configuration.logIntermediateOps();
  operations.insert(resolution->pairs.begin(), resolution->pairs.end());
  configuration.setLogIntermediateOps(std::move(operations));
  return IntermediateLogger(true, std::move(configuration),
                            [resolution](const Intermediate::Views &views,
                                         const TarselCommon::CompileIdentifiers &compileIds,
                                         const std::vector<Intermediate::LogMessage> &messages) {
                              breakpointCallback(*resolution, views, compileIds, messages);
                            });
}

} // namespace TarselRuntime
