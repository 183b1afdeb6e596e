// Reading the single-instruction 68000 test vectors (gzip-compressed little-endian binary files,
// one per instruction family) and locating their folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cpuvec_state {
  uint32_t d[8];
  uint32_t a[7];
  uint32_t usp, ssp, sr, pc;
  uint32_t prefetch[2];
  std::vector<std::pair<uint32_t, uint16_t>> ram;  // words at even addresses
};

struct cpuvec_transaction {
  uint8_t kind;  // 0 idle, 1 write, 2 read, 3 TAS, 4 read address error, 5 write address error
  uint32_t cycles;
  uint32_t function_code, address, data, uds, lds;
};

struct cpuvec_test {
  std::string name;
  cpuvec_state initial, final;
  uint32_t cycles;
  std::vector<cpuvec_transaction> transactions;
};

// A row of a check's rule table: where this system's rule parts from the chip's, or an outcome
// needs an exception the system does not have. A skip leaves the vector out; any other rule
// compares the vector against our own rule instead.
struct cpuvec_rule {
  const char* name;
  bool skip;
  const char* reason;
};

// Reads one vector file. Returns 1, or 0 with the reason in *error.
int cpuvec_read_file(const std::string& path, std::vector<cpuvec_test>* tests, std::string* error);

// The 68000 vector folder: $GORLUND_CPUTESTS/m68000, else ../shared/cputests/m68000 beside the
// repository (source_dir names the repository's root). Empty when neither exists.
std::string cpuvec_folder(const char* source_dir);

// The family files of the folder (NAME.json.bin.gz), sorted by name; family names without the
// extension go to *families.
std::vector<std::string> cpuvec_list(const std::string& folder, std::vector<std::string>* families);

// The instruction's words as they stand in the initial RAM from pc - 4 (at most 5 words, ending
// at the first word that is not listed), big-endian bytes.
std::vector<uint8_t> cpuvec_instruction_bytes(const cpuvec_test& t);
