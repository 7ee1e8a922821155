/* A C caller of the compiler library: everything through the function table.
 * Exits with 0 when every step behaves, 1 (after a message) otherwise. */
#include "quibc/QuibcFunctionTable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                                     \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
      ++failures;                                                                            \
    }                                                                                        \
  } while (0)

struct log_buffer {
  char text[4096];
  size_t used;
};

static void collect(void *context, const char *data, size_t size) {
  struct log_buffer *log = (struct log_buffer *)context;
  if (log->used + size + 1 < sizeof log->text) {
    memcpy(log->text + log->used, data, size);
    log->used += size;
    log->text[log->used++] = '\n';
    log->text[log->used] = 0;
  }
}

static int released = 0;
static void release(void *context) { (void)context; ++released; }

int main(void) {
  quibc_function_table_t table;
  memset(&table, 0, sizeof table);
  CHECK(quibc_initialize(&table) == &table);
  CHECK(table.get_latest_dialect_version() == 20260409u);

  quibc_context_t context = table.context_create();
  CHECK(context != NULL);

  static const char first_text[] =
      "func.func @main() -> i32 {\n"
      "  %a = arith.constant 2 : i32\n"
      "  %b = arith.constant 3 : i32\n"
      "  %s = arith.addi %a, %b : i32\n"
      "  return %s : i32\n"
      "}\n";
  static const char second_text[] = "func.func @other() { return }";
  quibc_module_t first = table.module_parse_text(context, first_text, strlen(first_text));
  quibc_module_t second = table.module_parse_text(context, second_text, strlen(second_text));
  CHECK(first != NULL && second != NULL);

  /* Bad input gives an empty result, not an ended process. */
  static const char broken[] = "func.func @broken( {";
  CHECK(table.module_parse_text(context, broken, strlen(broken)) == NULL);
  CHECK(table.module_clone(NULL) == NULL);

  quibc_module_t copy = table.module_clone(first);
  quibc_module_t pair[2] = {copy, second};
  quibc_module_t combined = table.module_combine(pair, 2);
  CHECK(combined != NULL);

  /* Bytecode into a blob and back. */
  quibc_bytecode_blob_t blob = table.module_write_bytecode_blob(combined, NULL);
  CHECK(blob != NULL);
  const void *data = NULL;
  size_t size = 0;
  table.bytecode_blob_get_buffer(blob, &data, &size);
  CHECK(size > 4 && memcmp(data, "ML\xefR", 4) == 0);
  quibc_module_t reread = table.module_parse_bytecode(context, &blob, true);
  CHECK(reread != NULL && blob == NULL);

  /* Text bytes through a caller-owned blob with a release callback. */
  quibc_bytecode_blob_t text_blob = table.bytecode_blob_create();
  CHECK(table.bytecode_blob_set_buffer(text_blob, second_text, strlen(second_text)));
  CHECK(table.bytecode_blob_set_deleter(text_blob, NULL, release));
  quibc_module_t from_text = table.module_parse_bytecode(context, &text_blob, true);
  CHECK(from_text != NULL && released == 1);

  table.module_dump(reread);

  char path[] = "/tmp/quibc-smoke-XXXXXX";
  int fd = mkstemp(path);
  CHECK(fd >= 0);
  CHECK(table.module_write_text_file(combined, path, strlen(path), false, false));
  CHECK(table.module_write_bytecode_file(combined, 0, path, strlen(path), false));
  CHECK(!table.module_write_text_file(combined, "/dev/full", 9, false, false));
  remove(path);

  /* A run with the log callback: canonicalize folds the addition. */
  struct log_buffer log;
  memset(&log, 0, sizeof log);
  quibc_global_options_t options = table.global_options_create();
  CHECK(table.global_options_set_log_callback(options, collect, &log));
  quibc_pass_t canonicalize = table.pass_create("canonicalize", 12, NULL, 0, NULL, 0);
  CHECK(table.run_passes(first, &canonicalize, 1, options));
  CHECK(log.used == 0);

  /* Unknown passes and bad options fail with a message in the log. */
  quibc_pass_t unknown = table.pass_create("no-such-pass", 12, NULL, 0, NULL, 0);
  CHECK(!table.run_passes(first, &unknown, 1, options));
  CHECK(strstr(log.text, "Failed to find registered pass or pipeline: no-such-pass") != NULL);
  quibc_pass_t bad = table.pass_create("vell-to-zulk", 12, "nope=1", 6, NULL, 0);
  CHECK(!table.run_passes(first, &bad, 1, options));
  CHECK(strstr(log.text, "Failed to create pass: vell-to-zulk; options: nope=1") != NULL);

  table.pass_destroy(&canonicalize);
  table.pass_destroy(&unknown);
  table.pass_destroy(&bad);
  CHECK(canonicalize == NULL);
  table.global_options_destroy(&options);
  table.module_destroy(&from_text);
  table.module_destroy(&reread);
  table.module_destroy(&combined);
  table.module_destroy(&copy);
  table.module_destroy(&second);
  table.module_destroy(&first);
  CHECK(first == NULL);
  table.context_destroy(&context);
  CHECK(context == NULL);

  if (failures)
    fprintf(stderr, "%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
