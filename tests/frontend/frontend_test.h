// Shared fixture of the frontend tests: a fresh temporary folder as HOME, XDG_DATA_HOME and the
// working folder, SDL's dummy drivers, the fake adapter and a zeroed application record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "tests/frontend/fake_adapter.h"

class FrontendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // g_app as start-up leaves it before SDL: the fake adapter's descriptor and the data folder's
  // paths (all created) under the temporary folder.
  void use_fake_app();

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;        // the temporary folder
  std::string data_home;  // dir + "/data": the data folder of use_fake_app
  std::string old_cwd;
};

std::string read_text(const std::string& path);
std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_text(const std::string& path, const std::string& text);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool exists(const std::string& path);
// Creates or cuts the file to `size` bytes (sparse: nothing is written); 0 on success.
int truncate_to(const std::string& path, std::uint64_t size);
// The lines that frontend.log holds, without their time stamps.
std::vector<std::string> log_lines(const std::string& log_path);
bool log_has(const std::string& log_path, const std::string& line);
