// Shared fixture of the frontend tests: a fresh temporary folder as HOME, XDG_DATA_HOME and the
// working folder, SDL's dummy drivers, the fake adapter and a zeroed application record.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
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
// The number of a process that has ended (and that nothing has taken again so soon).
long ended_pid();
// Makes the folder read-only for this process and those it starts: a read-only bind mount in a
// mount namespace of its own where the process may make one (so call it in a process made for
// the purpose), else the folder's permissions (which only root passes by). False when neither
// makes it so.
bool make_read_only(const std::string& folder);

// A process of its own that runs `start` (false: it could not), then holds on to what it made
// until stopped, and ends with the status `finish` gives.
struct helper_process {
  pid_t pid;
  int stop;  // closing it stops the process
};
// False when the process could not be made or its start failed (it has ended then).
bool helper_start(helper_process* p, const std::function<bool()>& start,
                  const std::function<int()>& finish);
// Stops the process; its exit status (-1 when it did not exit).
int helper_stop(helper_process* p);
