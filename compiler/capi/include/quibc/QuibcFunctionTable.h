/* The function table of the compiler library.
 *
 * The compiler library is reached only through this table: the exported entry
 * `quibc_initialize` registers the compiler's passes and pipelines once per
 * process and fills a caller-provided table of 62 function pointers. Strings
 * cross the table as a pointer and a byte length (no terminating zero
 * needed), callbacks as a function pointer plus a context pointer that is
 * handed back as the callback's first argument, booleans as one byte.
 * Destroy slots take the address of a handle and set it to null.
 *
 * Shared by the library and the compiler driver: this header is C. */
#ifndef QUIBC_FUNCTION_TABLE_H
#define QUIBC_FUNCTION_TABLE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quibc_bytecode_blob_opaque *quibc_bytecode_blob_t;
typedef struct quibc_program_metadata_opaque *quibc_program_metadata_t;
typedef struct quibc_external_rewriter_payload_opaque *quibc_external_rewriter_payload_t;
typedef struct quibc_external_rewriter_opaque *quibc_external_rewriter_t;
typedef struct quibc_global_options_opaque *quibc_global_options_t;
typedef struct quibc_module_opaque *quibc_module_t;
typedef struct quibc_pass_opaque *quibc_pass_t;
typedef struct quibc_context_opaque *quibc_context_t;

/* Receives a string; valid only during the call. */
typedef void (*quibc_string_callback_t)(void *context, const char *data, size_t size);
/* Receives a string with a count (storage types, operation distribution). */
typedef void (*quibc_counted_string_callback_t)(void *context, const char *data, size_t size,
                                                int64_t count);
/* Releases the bytes of a blob. */
typedef void (*quibc_release_callback_t)(void *context);
/* Rewrites the module of a payload; returns an owned blob with the rewritten
 * module's bytecode, or null on failure. */
typedef quibc_bytecode_blob_t (*quibc_rewrite_callback_t)(void *context,
                                                         quibc_external_rewriter_payload_t payload);
/* Receives one log message of a pipeline run. */
typedef void (*quibc_log_callback_t)(void *context, const char *data, size_t size);

typedef struct quibc_function_table {
  /* 0-4: bytecode blobs */
  quibc_bytecode_blob_t (*bytecode_blob_create)(void);
  bool (*bytecode_blob_destroy)(quibc_bytecode_blob_t *blob);
  bool (*bytecode_blob_set_buffer)(quibc_bytecode_blob_t blob, const void *data, size_t size);
  void (*bytecode_blob_get_buffer)(quibc_bytecode_blob_t blob, const void **data, size_t *size);
  bool (*bytecode_blob_set_deleter)(quibc_bytecode_blob_t blob, void *context,
                                    quibc_release_callback_t release);
  /* 5-27: program metadata; 5 and 6 return whether the bytes were read (the
   * holder is left unchanged otherwise) */
  bool (*read_program_metadata)(quibc_context_t context, quibc_bytecode_blob_t *blob,
                                quibc_program_metadata_t metadata);
  bool (*read_detailed_program_metadata)(quibc_context_t context, quibc_bytecode_blob_t *blob,
                                         quibc_program_metadata_t metadata);
  quibc_program_metadata_t (*program_metadata_create)(void);
  void (*program_metadata_destroy)(quibc_program_metadata_t metadata);
  int64_t (*get_version)(quibc_program_metadata_t metadata);
  uint32_t (*get_latest_dialect_version)(void);
  uint32_t (*get_graph_count)(quibc_program_metadata_t metadata);
  void (*get_name)(quibc_program_metadata_t metadata, uint64_t graph, void *context,
                   quibc_string_callback_t callback);
  uint32_t (*get_input_count)(quibc_program_metadata_t metadata, uint64_t graph);
  void (*get_input_name)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                         void *context, quibc_string_callback_t callback);
  void (*get_input_type)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                         void *context, quibc_string_callback_t callback);
  uint32_t (*get_output_count)(quibc_program_metadata_t metadata, uint64_t graph);
  void (*get_output_name)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                          void *context, quibc_string_callback_t callback);
  void (*get_output_type)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                          void *context, quibc_string_callback_t callback);
  uint32_t (*get_state_count)(quibc_program_metadata_t metadata, uint64_t graph);
  void (*get_state_name)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                         void *context, quibc_string_callback_t callback);
  void (*get_state_type)(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,
                         void *context, quibc_string_callback_t callback);
  uint32_t (*get_storage_type_count)(quibc_program_metadata_t metadata);
  void (*get_storage_type)(quibc_program_metadata_t metadata, uint64_t index, void *context,
                           quibc_counted_string_callback_t callback);
  uint32_t (*get_compute_type_count)(quibc_program_metadata_t metadata);
  void (*get_compute_type)(quibc_program_metadata_t metadata, uint64_t index, void *context,
                           quibc_string_callback_t callback);
  uint32_t (*get_operation_count)(quibc_program_metadata_t metadata);
  void (*get_operation)(quibc_program_metadata_t metadata, uint64_t index, void *context,
                        quibc_counted_string_callback_t callback);
  /* 28-32: external rewriter payloads */
  quibc_bytecode_blob_t *(*payload_get_bytecode)(quibc_external_rewriter_payload_t payload);
  bool (*payload_get_resource)(quibc_external_rewriter_payload_t payload, const char *key,
                               size_t keySize, const void **data, size_t *size);
  void (*payload_get_input_directory)(quibc_external_rewriter_payload_t payload,
                                      const char **path, size_t *size);
  void (*payload_get_asset_directory)(quibc_external_rewriter_payload_t payload,
                                      const char **path, size_t *size);
  void (*payload_emit_error)(quibc_external_rewriter_payload_t payload, const char *message,
                             size_t size);
  /* 33-37: external rewriters */
  quibc_external_rewriter_t (*external_rewriter_create)(void);
  bool (*external_rewriter_destroy)(quibc_external_rewriter_t *rewriter);
  bool (*external_rewriter_set_ir_configuration)(quibc_external_rewriter_t rewriter,
                                                 uint64_t dialectVersion,
                                                 uint64_t dialectEncodingScheme,
                                                 int64_t bytecodeVersion,
                                                 bool supportsExternalResources);
  bool (*external_rewriter_set_op_version)(quibc_external_rewriter_t rewriter, const char *opName,
                                           size_t size, uint32_t version);
  bool (*external_rewriter_set_callback)(quibc_external_rewriter_t rewriter,
                                         quibc_rewrite_callback_t rewrite, void *context);
  /* 38-45: global options */
  quibc_global_options_t (*global_options_create)(void);
  bool (*global_options_destroy)(quibc_global_options_t *options);
  bool (*global_options_set_asset_directory)(quibc_global_options_t options, const char *path,
                                             size_t size);
  bool (*global_options_set_input_directory)(quibc_global_options_t options, const char *path,
                                             size_t size);
  bool (*global_options_add_external_rewriter)(quibc_global_options_t options, const char *name,
                                               size_t size, quibc_external_rewriter_t rewriter);
  bool (*global_options_set_log_callback)(quibc_global_options_t options,
                                          quibc_log_callback_t log, void *context);
  void (*global_options_enable_ir_dump)(quibc_global_options_t options, unsigned bit);
  void (*global_options_set_debuginfo)(quibc_global_options_t options, bool flag);
  /* 46-56: modules */
  quibc_module_t (*module_parse_bytecode)(quibc_context_t context, quibc_bytecode_blob_t *blob,
                                          bool unversioned);
  quibc_module_t (*module_parse_text)(quibc_context_t context, const char *text, size_t size);
  quibc_module_t (*module_clone)(quibc_module_t module);
  bool (*module_destroy)(quibc_module_t *module);
  quibc_module_t (*module_combine)(const quibc_module_t *modules, size_t count);
  void (*module_dump)(quibc_module_t module);
  bool (*module_write)(quibc_module_t module, int format, int dialectVersion, const char *path,
                       size_t size);
  quibc_bytecode_blob_t (*module_write_bytecode_blob)(quibc_module_t module,
                                                      const uint64_t *dialectVersion);
  bool (*module_write_debuginfo)(quibc_module_t module, const char *path, size_t size,
                                 const char *idAttributeName, size_t idAttributeNameSize);
  bool (*module_write_text_file)(quibc_module_t module, const char *path, size_t size,
                                 bool printLocations, bool elideResources);
  bool (*module_write_bytecode_file)(quibc_module_t module, int dialectVersion, const char *path,
                                     size_t size, bool elideResources);
  /* 57-58: pass descriptors */
  quibc_pass_t (*pass_create)(const char *name, size_t nameSize, const char *options,
                              size_t optionsSize, const char *nesting, size_t nestingSize);
  bool (*pass_destroy)(quibc_pass_t *pass);
  /* 59-61: contexts and pipeline runs */
  quibc_context_t (*context_create)(void);
  bool (*context_destroy)(quibc_context_t *context);
  bool (*run_passes)(quibc_module_t module, const quibc_pass_t *passes, size_t count,
                     quibc_global_options_t options);
} quibc_function_table_t;

#define QUIBC_FUNCTION_TABLE_SLOT_COUNT 62

#ifdef __cplusplus
static_assert(sizeof(quibc_function_table_t) == QUIBC_FUNCTION_TABLE_SLOT_COUNT * 8,
              "the function table holds 62 pointers of 8 bytes");
#else
_Static_assert(sizeof(quibc_function_table_t) == QUIBC_FUNCTION_TABLE_SLOT_COUNT * 8,
               "the function table holds 62 pointers of 8 bytes");
#endif

/* Registers the compiler's passes, pipelines and frontend extensions once per
 * process (thread-safe), fills all 62 slots of `table` and returns it. */
quibc_function_table_t *quibc_initialize(quibc_function_table_t *table);

#ifdef __cplusplus
}
#endif

#endif /* QUIBC_FUNCTION_TABLE_H */
