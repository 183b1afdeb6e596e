/*
 * Loads a gzip-compressed test-vector file fully into memory and parses it with `cursor`, a
 * little-endian reader whose `ok` flag, once false, stays false. This lets callers check it once
 * after a run of reads. `cpuvec_read_file` walks the header, and for each test its name, two
 * register-and-RAM states, cycle count and bus transactions. Any failed check stops parsing, and
 * the file is then reported damaged. Helper functions find the vector folder, list its family
 * files and rebuild an instruction's bytes from a test's initial RAM.
 */
#include "tests/m68k/conformance/vectors.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

struct cursor {
  const std::vector<uint8_t>& data;
  size_t pos = 0;
  bool ok = true;
  // Bytes 01 02 03 04 read as 0x04030201. A short read returns 0 and leaves `pos` unchanged.
  uint32_t u32() {
    if (pos + 4 > data.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) |
                 (static_cast<uint32_t>(data[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  uint16_t u16() {
    if (pos + 2 > data.size()) {
      ok = false;
      return 0;
    }
    uint16_t v = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return v;
  }
  uint8_t u8() {
    if (pos + 1 > data.size()) {
      ok = false;
      return 0;
    }
    return data[pos++];
  }
};

bool read_state(cursor& c, cpuvec_state* s) {
  // The word ahead of each marker is read past without being checked.
  c.u32();
  if (c.u32() != 0x01234567) return false;
  for (uint32_t& v : s->d) v = c.u32();
  for (uint32_t& v : s->a) v = c.u32();
  s->usp = c.u32();
  s->ssp = c.u32();
  s->sr = c.u32();
  s->pc = c.u32();
  s->prefetch[0] = c.u32();
  s->prefetch[1] = c.u32();
  uint32_t n = c.u32();
  // The entry limit is checked before any RAM entry is read.
  if (!c.ok || n > 1000000) return false;
  s->ram.clear();
  for (uint32_t i = 0; i < n && c.ok; i++) {
    uint32_t address = c.u32();
    uint16_t word = c.u16();
    s->ram.emplace_back(address, word);
  }
  return c.ok;
}

}  // namespace

int cpuvec_read_file(const std::string& path, std::vector<cpuvec_test>* tests, std::string* error) {
  tests->clear();
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return 0;
  }
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  if (n < 0) {
    *error = "cannot decompress " + path;
    return 0;
  }
  cursor c{data};
  if (c.u32() != 0x1A3F5D71) {
    *error = path + " is not a vector file";
    return 0;
  }
  uint32_t count = c.u32();
  for (uint32_t i = 0; i < count && c.ok; i++) {
    cpuvec_test t;
    c.u32();
    if (c.u32() != 0xABC12367) break;
    c.u32();
    if (c.u32() != 0x89ABCDEF) break;
    uint32_t len = c.u32();
    // The name length is checked against the bytes that remain before `assign` reads them.
    if (!c.ok || c.pos + len > data.size()) break;
    t.name.assign(reinterpret_cast<const char*>(data.data() + c.pos), len);
    c.pos += len;
    if (!read_state(c, &t.initial) || !read_state(c, &t.final)) break;
    c.u32();
    if (c.u32() != 0x456789AB) break;
    t.cycles = c.u32();
    uint32_t nt = c.u32();
    if (!c.ok || nt > 100000) break;
    for (uint32_t k = 0; k < nt && c.ok; k++) {
      cpuvec_transaction x{};
      x.kind = c.u8();
      x.cycles = c.u32();
      // Kind 0 entries carry only a cycle count.
      if (x.kind != 0) {
        x.function_code = c.u32();
        x.address = c.u32();
        x.data = c.u32();
        x.uds = c.u32();
        x.lds = c.u32();
      }
      t.transactions.push_back(x);
    }
    if (!c.ok) break;
    tests->push_back(std::move(t));
  }
  // Any break leaves fewer tests than the header's count. In that case the function returns 0, and
  // the tests parsed so far stay in `*tests`.
  if (tests->size() != count) {
    *error = path + " is damaged";
    return 0;
  }
  return 1;
}

std::string cpuvec_folder(const char* source_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // When the variable is set, the source directory is not consulted, even if the folder under it
  // is missing.
  if (const char* env = std::getenv("GORLUND_CPUTESTS"); env && *env) {
    fs::path p = fs::path(env) / "m68000";
    return fs::is_directory(p, ec) ? p.string() : std::string();
  }
  if (!source_dir || !*source_dir) return std::string();
  fs::path p = fs::path(source_dir) / ".." / "shared" / "cputests" / "m68000";
  // Normalising removes the "..": /src/repo/../shared/cputests/m68000 becomes
  // /src/shared/cputests/m68000.
  return fs::is_directory(p, ec) ? p.lexically_normal().string() : std::string();
}

std::vector<std::string> cpuvec_list(const std::string& folder,
                                     std::vector<std::string>* families) {
  namespace fs = std::filesystem;
  const std::string ext = ".json.bin.gz";
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    // The name must be longer than the extension, so a file named only ".json.bin.gz" is skipped.
    if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
      names.push_back(n);
  }
  // Sorting before building both lists keeps them parallel: entry i of the paths and of
  // `*families` name the same file.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  families->clear();
  for (const std::string& n : names) {
    paths.push_back(folder + "/" + n);
    families->push_back(n.substr(0, n.size() - ext.size()));
  }
  return paths;
}

std::vector<uint8_t> cpuvec_instruction_bytes(const cpuvec_test& t) {
  // Duplicate addresses keep their first word, since the map constructor does not overwrite.
  std::map<uint32_t, uint16_t> ram(t.initial.ram.begin(), t.initial.ram.end());
  std::vector<uint8_t> bytes;
  uint32_t start = t.initial.pc - 4;
  // For pc 0x1000 the words at 0xFFC through 0x1004 are read, with addresses masked to 24 bits for
  // the lookup.
  for (uint32_t a = start; a < start + 10; a += 2) {
    auto it = ram.find(a & 0xFFFFFF);
    if (it == ram.end()) break;
    bytes.push_back(static_cast<uint8_t>(it->second >> 8));
    bytes.push_back(static_cast<uint8_t>(it->second));
  }
  return bytes;
}
