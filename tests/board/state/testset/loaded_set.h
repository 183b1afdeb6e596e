// The board test set loaded once per test binary, with its translated 68000 program linked in.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "board/machine.h"
#include "board/romset.h"
#include "board/state.h"
#include "m68k/dispatch.h"
#include "tests/board/state/testset/blob.h"

class LoadedSet : public testing::Test {
 protected:
  // One machine shared by every test of the suite: allocated and loaded in SetUpTestSuite, freed
  // in TearDownTestSuite.
  static machine* m;

  static void SetUpTestSuite() {
    m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(romset_load(m, GORLUND_ROMSET_ARCHIVE), 1) << m->error_text;
    char err[128] = "";
    ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
  }
  static void TearDownTestSuite() {
    machine_free_roms(m);
    std::free(m);
    m = nullptr;
    // machine_current can still point at m (the fuzz replay makes the live machine current), so it
    // is cleared once m is freed.
    machine_current = nullptr;
  }
  // Each test starts from a reset machine, while the ROMs stay loaded from the suite setup.
  void SetUp() override { machine_reset(m); }

  static state_bytes save() {
    std::size_t size = 0;
    // The buffer from state_save is copied into a state_bytes and freed; a failed save yields an
    // empty blob and a nonfatal failure.
    std::uint8_t* data = state_save(m, &size);
    EXPECT_NE(data, nullptr);
    if (!data) return {};
    state_bytes b(data, data + size);
    std::free(data);
    return b;
  }

  // "ok", or the message the check gives.
  static std::string check(const state_bytes& b) {
    char err[128] = "";
    return state_check(m, b.data(), b.size(), err, sizeof err) ? "ok" : err;
  }

  static std::string load(const state_bytes& b) {
    char err[128] = "";
    return state_load(m, b.data(), b.size(), err, sizeof err) ? "ok" : err;
  }
};

inline machine* LoadedSet::m = nullptr;
