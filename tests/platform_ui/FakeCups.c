/* The two CUPS calls the printer list makes, over a fixed set of
   destinations: "Office", the default "Laser" with A4 paper, and its
   instance "Laser/draft". Counts the calls of cupsFreeDests. */
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

typedef struct {
  char* name;
  char* value;
} fake_option;

typedef struct {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  fake_option* options;
} fake_dest;

static fake_option laserOptions[] = {{"copies", "1"}, {"media", "iso_a4_210x297mm"}};

EXPORT int fake_cups_freed = 0;

EXPORT int cupsGetDests(fake_dest** dests) {
  fake_dest* list = calloc(3, sizeof(fake_dest));
  list[0].name = "Office";
  list[1].name = "Laser";
  list[1].is_default = 1;
  list[1].num_options = 2;
  list[1].options = laserOptions;
  list[2].name = "Laser";
  list[2].instance = "draft";
  *dests = list;
  return 3;
}

EXPORT void cupsFreeDests(int count, fake_dest* dests) {
  (void)count;
  free(dests);
  ++fake_cups_freed;
}
