// Tile and sprite graphics of the board test set.
#include "tools/testrom_gen/testrom_gen.h"

void testrom_make_graphics(testrom_set& set) {
  (void)set;  // blank graphics until the pictures are drawn here
}
