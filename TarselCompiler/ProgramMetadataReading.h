#pragma once
// Fills a program-metadata record from a holder of the function table. A
// template so that the engine's record, whose graphs have no states, is
// filled by the same steps (its graphs never ask for states).

#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/FunctionTableWrappers.h"

#include <cstring>
#include <string>
#include <utility>

namespace TarselCompiler::C {

/// Receives the texts of the library's callbacks.
template <class T> struct Box {
  T value{};
};

inline void storeText(void *box, const char *data, size_t size) {
  static_cast<Box<std::string> *>(box)->value = data ? std::string(data, strnlen(data, size)) : std::string();
}

inline void storeCountedText(void *box, const char *data, size_t size, int64_t count) {
  static_cast<Box<std::pair<std::string, int64_t>> *>(box)->value = {
      data ? std::string(data, strnlen(data, size)) : std::string(), count};
}

template <class Query, class... Arguments> std::string queryText(Query query, Arguments... arguments) {
  Box<std::string> box;
  query(arguments..., &box, &storeText);
  return std::move(box.value);
}

template <class Query, class... Arguments>
std::pair<std::string, int64_t> queryCountedText(Query query, Arguments... arguments) {
  Box<std::pair<std::string, int64_t>> box;
  query(arguments..., &box, &storeCountedText);
  return std::move(box.value);
}

template <class Feature, class CountQuery, class NameQuery, class TypeQuery>
std::vector<Feature> readFeatures(quibc_program_metadata_t holder, uint64_t graph, CountQuery count,
                                  NameQuery name, TypeQuery type) {
  std::vector<Feature> features;
  uint32_t total = count(holder, graph);
  features.reserve(total);
  for (uint64_t index = 0; index < total; ++index)
    features.push_back(Feature{queryText(name, holder, graph, index), queryText(type, holder, graph, index)});
  return features;
}

/// Reads the program metadata of `bytes` (the detailed form when
/// `detailed`). Throws Compiler::Errors::invalidValue when the library
/// cannot read them.
template <class Metadata> Metadata readProgramMetadata(ByteRange bytes, bool detailed) {
  const quibc_function_table_t &t = functionTable();
  struct Holder {
    const quibc_function_table_t &t;
    quibc_program_metadata_t handle;
    ~Holder() { t.program_metadata_destroy(handle); }
  } holder{t, t.program_metadata_create()};
  bool read;
  {
    Context context;
    BytecodeBlob blob = BytecodeBlob::borrowing(bytes);
    read = detailed ? t.read_detailed_program_metadata(context.cType(), blob.handOver(), holder.handle)
                    : t.read_program_metadata(context.cType(), blob.handOver(), holder.handle);
  }
  if (!read)
    throw Compiler::Errors::invalidValue("The program metadata of the bytecode could not be read.");

  using Graph = typename Metadata::GraphDescription;
  using Feature = typename Metadata::Feature;
  Metadata metadata;
  metadata.version = t.get_version(holder.handle);
  uint32_t graphs = t.get_graph_count(holder.handle);
  for (uint64_t index = 0; index < graphs; ++index) {
    Graph graph;
    graph.name = queryText(t.get_name, holder.handle, index);
    graph.inputs = readFeatures<Feature>(holder.handle, index, t.get_input_count, t.get_input_name, t.get_input_type);
    if constexpr (requires { graph.states; })
      graph.states =
          readFeatures<Feature>(holder.handle, index, t.get_state_count, t.get_state_name, t.get_state_type);
    graph.outputs =
        readFeatures<Feature>(holder.handle, index, t.get_output_count, t.get_output_name, t.get_output_type);
    metadata.graphDescriptions.push_back(std::move(graph));
  }
  if (detailed) {
    for (uint64_t index = 0, count = t.get_storage_type_count(holder.handle); index < count; ++index)
      metadata.storageTypes.push_back(queryCountedText(t.get_storage_type, holder.handle, index));
    for (uint64_t index = 0, count = t.get_compute_type_count(holder.handle); index < count; ++index)
      metadata.computeTypes.push_back(queryText(t.get_compute_type, holder.handle, index));
    for (uint64_t index = 0, count = t.get_operation_count(holder.handle); index < count; ++index)
      metadata.operationDistribution.push_back(queryCountedText(t.get_operation, holder.handle, index));
  }
  return metadata;
}

} // namespace TarselCompiler::C
