/*
 * Finds the vector folder, lists its opcode files, reads a gzipped JSON file, turns a file name
 * into instruction bytes, and loads or checks one vector's state. A test calls z80_vector_setup,
 * which also resets the flat bus, runs the instruction, then calls z80_vector_compare, which reads
 * the same memory and write log. The fields table drives both setup and comparison, so an entry
 * added there is set and checked together.
 */
#include "tests/sound/z80_conformance/vectors.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string z80_vector_folder() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  // Only one candidate is ever added: the source-tree path is tried only when GORLUND_CPUTESTS is
  // unset or empty.
  if (const char* env = std::getenv("GORLUND_CPUTESTS"); env && *env)
    candidates.push_back(fs::path(env) / "z80");
  else if (const char* src = std::getenv("GORLUND_SOURCE_DIR"); src && *src)
    candidates.push_back(fs::path(src) / ".." / "shared" / "cputests" / "z80");
  for (const fs::path& p : candidates) {
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; it just does not
    // count as a directory.
    if (fs::is_directory(p, ec)) return p.string();
  }
  return {};
}

std::vector<std::string> z80_vector_files(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives no names instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = ".json.gz";
    // The length check skips a file named only ".json.gz", which would give an empty name.
    if (name.size() > suffix.size() && name.ends_with(suffix))
      names.push_back(name.substr(0, name.size() - suffix.size()));
  }
  // directory_iterator order is unspecified, so sorting makes the list stable.
  std::sort(names.begin(), names.end());
  return names;
}

nlohmann::json z80_vector_load(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  // An unopenable file gives an empty array, so the caller sees no vectors.
  if (!f) return nlohmann::json::array();
  std::string text;
  char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  gzclose(f);
  // With exceptions off, bad JSON parses to a discarded value; that and any non-array document
  // become an empty array.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  return doc.is_array() ? doc : nlohmann::json::array();
}

std::vector<std::uint8_t> z80_vector_opcode(const std::string& file) {
  std::vector<std::uint8_t> bytes;
  // After skipping spaces each token is two characters: "dd cb __ 46" gives DD CB 00 46.
  for (size_t i = 0; i < file.size();) {
    if (file[i] == ' ') {
      i++;
      continue;
    }
    if (file.compare(i, 2, "__") == 0)
      bytes.push_back(0);
    else
      bytes.push_back(
          static_cast<std::uint8_t>(std::strtoul(file.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  while (bytes.size() < 4) bytes.push_back(0);
  return bytes;
}

namespace {

// at throws when the vector lacks the key.
std::uint8_t u8(const nlohmann::json& s, const char* key) { return s.at(key).get<std::uint8_t>(); }
std::uint16_t u16(const nlohmann::json& s, const char* key) {
  return s.at(key).get<std::uint16_t>();
}

}  // namespace

namespace {

// The register fields a vector names, with where they live in the context.
struct field {
  const char* key;
  unsigned ignore;  // the deliberate difference that leaves it out, or 0
  // Each entry sets exactly one of byte and word, which picks an 8- or 16-bit access.
  std::uint8_t z80_context::*byte;
  std::uint16_t z80_context::*word;
};

const field fields[] = {
    {"a", 0, &z80_context::A, nullptr},
    {"f", 0, &z80_context::F, nullptr},
    {"b", 0, &z80_context::B, nullptr},
    {"c", 0, &z80_context::C, nullptr},
    {"d", 0, &z80_context::D, nullptr},
    {"e", 0, &z80_context::E, nullptr},
    {"h", 0, &z80_context::H, nullptr},
    {"l", 0, &z80_context::L, nullptr},
    {"i", 0, &z80_context::I, nullptr},
    {"r", 0, &z80_context::R, nullptr},
    {"iff1", 0, &z80_context::IFF1, nullptr},
    {"iff2", 0, &z80_context::IFF2, nullptr},
    {"im", 0, &z80_context::IM, nullptr},
    {"ix", 0, nullptr, &z80_context::IX},
    {"iy", 0, nullptr, &z80_context::IY},
    {"sp", 0, nullptr, &z80_context::SP},
    {"pc", Z80_IGNORE_PC, nullptr, &z80_context::pc},
    {"wz", Z80_IGNORE_WZ, nullptr, &z80_context::wz},
};

// Each pair is stored high byte first in alt_regs.
const char* const alt_keys[4] = {"af_", "bc_", "de_", "hl_"};

}  // namespace

void z80_vector_setup(const nlohmann::json& s, z80_context* z) {
  // Zeroing first leaves every field the vector does not name at zero.
  std::memset(z, 0, sizeof *z);
  for (const field& f : fields) {
    if (f.byte) z->*f.byte = u8(s, f.key);
    if (f.word) z->*f.word = u16(s, f.key);
  }
  for (int i = 0; i < 4; i++) {
    const std::uint16_t v = u16(s, alt_keys[i]);
    // af_ = 0x1234 gives alt_regs[0] = 0x12 and alt_regs[1] = 0x34.
    z->alt_regs[2 * i] = static_cast<std::uint8_t>(v >> 8);
    z->alt_regs[2 * i + 1] = static_cast<std::uint8_t>(v);
  }
  z->ei_delay = 0;
  // The reset empties the write log, and the RAM is stored straight into the array, bypassing the
  // log, so only the instruction's own writes are logged.
  z80_flatbus_reset();
  for (const auto& cell : s.at("ram"))
    z80_flatbus_memory[cell[0].get<std::uint16_t>()] = cell[1].get<std::uint8_t>();
}

std::string z80_vector_compare(const nlohmann::json& test, const z80_context& z,
                               std::uint64_t cycles, unsigned ignore) {
  const nlohmann::json& s = test.at("final");
  std::string out;
  char line[96];
  // Every mismatch is appended, not only the first.
  auto check = [&](const char* name, unsigned got, unsigned want) {
    if (got != want) {
      std::snprintf(line, sizeof line, " %s=%X(want %X)", name, got, want);
      out += line;
    }
  };
  for (const field& f : fields) {
    if (f.ignore & ignore) continue;
    unsigned mask = 0xFFFF;
    // 0xD7 clears bits 5 and 3 on both sides: F 0x28 against 0x00 compares equal.
    if (f.byte == &z80_context::F && (ignore & Z80_IGNORE_F53)) mask = 0xD7;
    const unsigned got = f.byte ? z.*f.byte : z.*f.word;
    const unsigned want = f.byte ? u8(s, f.key) : u16(s, f.key);
    check(f.key, got & mask, want & mask);
  }
  for (int i = 0; i < 4; i++)
    check(alt_keys[i], static_cast<unsigned>(z.alt_regs[2 * i] << 8 | z.alt_regs[2 * i + 1]),
          u16(s, alt_keys[i]));
  std::vector<std::uint16_t> listed;
  for (const auto& cell : s.at("ram")) {
    const std::uint16_t address = cell[0].get<std::uint16_t>();
    listed.push_back(address);
    char name[16];
    std::snprintf(name, sizeof name, "[%04X]", address);
    check(name, z80_flatbus_memory[address], cell[1].get<std::uint8_t>());
  }
  // A logged write to an address missing from the final RAM list is reported once per log entry.
  for (std::uint16_t address : z80_flatbus_writes)
    if (std::find(listed.begin(), listed.end(), address) == listed.end()) {
      std::snprintf(line, sizeof line, " stray write [%04X]", address);
      out += line;
    }
  // The expected T-state count is the length of the vector's cycles list.
  check("T", static_cast<unsigned>(cycles), static_cast<unsigned>(test.at("cycles").size()));
  return out;
}
