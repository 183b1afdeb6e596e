// Sound samples of the board test set.
#include "tools/testrom_gen/testrom_gen.h"

void testrom_make_samples(testrom_set& set) {
  (void)set;  // silence until the samples are generated here
}
