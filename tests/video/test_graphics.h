// The board test set's graphics decoded once, at the real tile and cell counts (tiles with the
// fifth plane, which the set's ROMs cannot carry), for the video tests and benchmarks.
#pragma once

#include "video/video.h"

const video_graphics* test_graphics();
