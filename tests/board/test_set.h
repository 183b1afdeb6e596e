// The board test set through the adapter, as the frontend drives it: loaded once per suite and
// reset before every test. Its 68000 program keeps its results at the start of main RAM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "board/adapter.h"
#include "board/machine.h"

class AdapterTestSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char err[256] = "";
    loaded_ = adapter_load_rom(GORLUND_TESTSET_ARCHIVE, err, sizeof err);
    if (!loaded_) std::fprintf(stderr, "%s\n", err);
  }
  static void TearDownTestSuite() { adapter_unload(); }

  void SetUp() override {
    ASSERT_TRUE(loaded_) << "the board test set did not load";
    adapter_reset();
    m_ = adapter_machine;
  }

  // A long of the 68000 program's results block.
  std::uint32_t result(std::uint32_t offset) const {
    const std::uint8_t* p = m_->main_ram + offset;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }

  static inline int loaded_ = 0;
  machine* m_ = nullptr;
};
