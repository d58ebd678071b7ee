/* The CUPS calls a report print makes: cupsGetDefault names "Laser", and
   cupsPrintFile copies the file it is given to the folder named by
   FAKE_CUPS_SPOOL as "<printer>.pdf" and answers job 42, or refuses
   (job 0) for the printer "Broken". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT const char* cupsGetDefault(void) { return "Laser"; }

EXPORT const char* cupsLastErrorString(void) { return "printer stopped"; }

EXPORT int cupsPrintFile(const char* name, const char* filename, const char* title, int num_options,
                         void* options) {
  (void)title;
  (void)num_options;
  (void)options;
  if (strcmp(name, "Broken") == 0) return 0;
  const char* spool = getenv("FAKE_CUPS_SPOOL");
  if (spool == NULL) return 0;
  char target[4096];
  snprintf(target, sizeof target, "%s/%s.pdf", spool, name);
  FILE* in = fopen(filename, "rb");
  FILE* out = fopen(target, "wb");
  if (in == NULL || out == NULL) {
    if (in) fclose(in);
    if (out) fclose(out);
    return 0;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
  fclose(in);
  fclose(out);
  return 42;
}
