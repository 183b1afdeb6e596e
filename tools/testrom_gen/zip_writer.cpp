/*
 * Assembles a ZIP archive in memory and hands it to tool_write_if_changed. For each entry, a local
 * header, the name and the body are appended to `file`. The matching central directory record,
 * which points back at that header's offset, is collected in `directory`. After the last entry,
 * the directory and the end record follow. Both headers take their shared part from one
 * member_fields through put_member_fields, so they agree. A member is deflated when the level is
 * above 0 and deflate_raw makes it smaller; otherwise it is stored.
 */
#include <zlib.h>

#include "tools/shell.h"
#include "tools/testrom_gen/testrom_gen.h"

namespace {

// 1993-01-01 00:00:00 in MS-DOS form: every archive carries the same time stamp.
constexpr std::uint16_t DOS_TIME = 0;
// Years since 1980 go in bits 9-15, the month in bits 5-8 and the day in bits 0-4, so 13 << 9 | 1
// << 5 | 1 gives 0x1A21.
constexpr std::uint16_t DOS_DATE = (1993 - 1980) << 9 | 1 << 5 | 1;

// ZIP fields are little-endian: 0x1234 is written as 0x34, then 0x12.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x04034b50 is written as 50 4b 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// What a member's local header and its directory entry both record, in the same order.
struct member_fields {
  unsigned method;
  std::uint32_t crc;
  std::uint32_t packed_size;
  std::uint32_t size;
  unsigned name_size;
};

// From "version needed" to the extra field's length.
void put_member_fields(std::vector<std::uint8_t>& out, const member_fields& m) {
  put16(out, 20);  // version needed
  put16(out, 0);   // flags
  put16(out, m.method);
  put16(out, DOS_TIME);
  put16(out, DOS_DATE);
  put32(out, m.crc);
  put32(out, m.packed_size);
  put32(out, m.size);
  put16(out, m.name_size);
  put16(out, 0);  // extra field length
}

// Raw deflate of `data`; false when it fails or does not shrink the data.
bool deflate_raw(const std::vector<std::uint8_t>& data, int level, std::vector<std::uint8_t>* out) {
  z_stream zs{};
  // Window bits of -15 give raw deflate, with no zlib header or checksum, which is the form ZIP
  // method 8 holds.
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound is an upper limit for the whole output, so a single Z_FINISH call can finish the
  // stream.
  out->resize(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out->data();
  zs.avail_out = static_cast<uInt>(out->size());
  int rc = deflate(&zs, Z_FINISH);
  out->resize(zs.total_out);
  deflateEnd(&zs);
  // A result that is not smaller counts as a failure, so the caller stores the member instead.
  return rc == Z_STREAM_END && out->size() < data.size();
}

}  // namespace

bool testrom_write_zip(const char* path, const std::vector<testrom_zip_entry>& entries, int level,
                       std::string* error) {
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> directory;
  std::vector<std::uint8_t> packed;
  for (const testrom_zip_entry& e : entries) {
    // The headers have 32-bit size fields and a 16-bit name length, and no ZIP64 records are
    // written.
    if (e.data.size() > 0xFFFFFFFEu || e.name.size() > 0xFFFF) {
      *error = "member too large for a plain ZIP archive: " + e.name;
      return false;
    }
    // The CRC is always computed over the uncompressed data, however the body is stored.
    std::uint32_t crc =
        e.crc_given
            ? e.crc
            : static_cast<std::uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    // `packed` is reused across entries; `body` refers to it only while this member is the one
    // deflated.
    bool deflated = level > 0 && deflate_raw(e.data, level, &packed);
    const std::vector<std::uint8_t>& body = deflated ? packed : e.data;
    // This offset is taken before the local header is written, so it is that header's position for
    // the directory record.
    auto offset = static_cast<std::uint32_t>(file.size());
    auto method = deflated ? 8u : 0u;

    const member_fields fields{method, crc, static_cast<std::uint32_t>(body.size()),
                               static_cast<std::uint32_t>(e.data.size()),
                               static_cast<unsigned>(e.name.size())};
    put32(file, 0x04034b50);
    put_member_fields(file, fields);
    file.insert(file.end(), e.name.begin(), e.name.end());
    file.insert(file.end(), body.begin(), body.end());

    put32(directory, 0x02014b50);
    put16(directory, 20);  // version made by
    put_member_fields(directory, fields);
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk number
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory.insert(directory.end(), e.name.begin(), e.name.end());
  }
  auto directory_offset = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), directory.begin(), directory.end());
  put32(file, 0x06054b50);
  // These are disk numbers: the archive is a single disk, so the entry counts for this disk and in
  // total below are the same.
  put16(file, 0);
  put16(file, 0);
  put16(file, static_cast<unsigned>(entries.size()));
  put16(file, static_cast<unsigned>(entries.size()));
  put32(file, static_cast<std::uint32_t>(directory.size()));
  put32(file, directory_offset);
  put16(file, 0);  // comment length

  // This buffer receives tool_write_if_changed's reason for a failure, which is passed on through
  // `error`.
  char msg[512];
  if (tool_write_if_changed(path, std::string(file.begin(), file.end()), msg, sizeof msg))
    return true;
  *error = msg;
  return false;
}
