// Save-state containers (FESTATE1): the adapter's state blob with the game's identity, the
// moment it was saved and a thumbnail, checked by a CRC-32.
#include "frontend/state_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/picture.h"

namespace {

// Every container starts with these 8 bytes.
const char magic[8] = {'F', 'E', 'S', 'T', 'A', 'T', 'E', '1'};

// Little-endian writers: put32 and put64 are built from put16, so the layout does not depend on
// the host.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
void put64(std::uint8_t* p, std::uint64_t v) {
  put32(p, static_cast<std::uint32_t>(v));
  put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
// Readers matching the writers; get64 widens the high word before shifting it.
std::uint32_t get16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t get32(const std::uint8_t* p) { return get16(p) | get16(p + 2) << 16; }
std::uint64_t get64(const std::uint8_t* p) {
  return get32(p) | static_cast<std::uint64_t>(get32(p + 4)) << 32;
}

// Started from 0 and taken over everything but the last 4 bytes, in build and read alike.
std::uint32_t crc_of(const std::uint8_t* data, std::uint64_t length) {
  return archive_crc32(0, data, static_cast<std::size_t>(length));
}

void fail(char* msg, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The reason is cut to size bytes by vsnprintf.
void fail(char* msg, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(msg, size, format, args);
  va_end(args);
}

// Any earlier texture of the slot is destroyed first; if a new one cannot be made the slot has
// none.
void set_thumbnail(fe_slot_info* slot, const std::uint8_t* pixels, int tw, int th) {
  if (slot->thumbnail) SDL_DestroyTexture(slot->thumbnail);
  slot->thumbnail =
      SDL_CreateTexture(g_app.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC, tw, th);
  if (!slot->thumbnail) return;
  // The container's pixels are little-endian; SDL's RGB565 is host order, which is the same here.
  SDL_UpdateTexture(slot->thumbnail, nullptr, pixels, tw * 2);
}

}  // namespace

std::uint32_t fe_state_fingerprint() {
  return g_app.desc->fingerprint ? g_app.desc->fingerprint() : 0;
}

// Layout: 80-byte header, tw*th*2 thumbnail bytes, 4-byte blob length, blob, CRC-32. Null, with
// the blob freed, when the adapter gives none, it exceeds a 32-bit length, or allocation fails.
std::uint8_t* fe_state_build(std::uint64_t* length) {
  const adapter* d = g_app.desc;
  if (!d->save_state) return nullptr;
  std::size_t blob_length = 0;
  std::uint8_t* blob = d->save_state(&blob_length);
  if (!blob) return nullptr;
  // Half size, rounded down: a 320x240 frame gives 160x120, t = 38400.
  std::uint32_t tw = static_cast<std::uint32_t>(d->width / 2);
  std::uint32_t th = static_cast<std::uint32_t>(d->height / 2);
  std::uint64_t t = static_cast<std::uint64_t>(tw) * th * 2;
  std::uint64_t total = FE_STATE_OVERHEAD + t + blob_length;
  if (blob_length > 0xFFFFFFFFu) {
    std::free(blob);
    return nullptr;
  }
  // Zeroed, so the unused bytes of the id and version fields are 0.
  auto* out = static_cast<std::uint8_t*>(std::calloc(1, total));
  if (!out) {
    std::free(blob);
    return nullptr;
  }
  std::memcpy(out, magic, 8);
  put32(out + 8, 1);
  // The 16 bytes at offset 12 hold at most 15 characters; fe_state_read compares against the same
  // cut.
  std::snprintf(reinterpret_cast<char*>(out + 12), 16, "%s", d->id ? d->id : "");
  std::snprintf(reinterpret_cast<char*>(out + 28), 32, "%s", d->version ? d->version : "");
  put32(out + 60, fe_state_fingerprint());
  put64(out + 64, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::time(nullptr))));
  put32(out + 72, static_cast<std::uint32_t>(g_app.total_frames));
  put16(out + 76, tw);
  put16(out + 78, th);
  std::uint8_t* thumb = out + FE_STATE_HEADER_SIZE;
  for (std::uint32_t y = 0; y < th; ++y) {
    for (std::uint32_t x = 0; x < tw; ++x) {
      // Every second pixel of every second row; black when there is no frame.
      std::uint32_t p =
          g_app.frame32 ? g_app.frame32[(2 * y) * static_cast<std::uint32_t>(d->width) + 2 * x] : 0;
      // The top 5, 6 and 5 bits of the three low bytes: 0xFF8040 gives 0xF800 | 0x0400 | 0x0008 =
      // 0xFC08.
      put16(thumb + (y * tw + x) * 2,
            ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    }
  }
  std::uint8_t* tail = thumb + t;
  put32(tail, static_cast<std::uint32_t>(blob_length));
  std::memcpy(tail + 4, blob, blob_length);
  std::free(blob);
  put32(tail + 4 + blob_length, crc_of(out, total - 4));
  *length = total;
  return out;
}

const std::uint8_t* fe_state_read(const std::uint8_t* data, std::uint64_t length,
                                  fe_slot_info* slot, std::uint64_t* blob_length, char* msg,
                                  std::size_t msg_size) {
  const adapter* d = g_app.desc;
  // Below FE_STATE_OVERHEAD (88) there is no room for a header, length and CRC. The checks after
  // this stop at the first failure, which becomes the reason.
  if (length <= 87) {
    fail(msg, msg_size, "file is truncated");
    return nullptr;
  }
  if (std::memcmp(data, magic, 8) != 0) {
    fail(msg, msg_size, "not a save state");
    return nullptr;
  }
  // The CRC is checked before any field is read, so damage is reported as damage.
  if (get32(data + length - 4) != crc_of(data, length - 4)) {
    fail(msg, msg_size, "file is damaged (checksum mismatch)");
    return nullptr;
  }
  std::uint32_t version = get32(data + 8);
  if (version != 1) {
    fail(msg, msg_size, "unsupported container version %u", version);
    return nullptr;
  }
  // 17 bytes with a terminator, so a field filling all 16 still ends.
  char id[17];
  std::memcpy(id, data + 12, 16);
  id[16] = '\0';
  // Containers hold the id cut to 15 characters; compare with the id as it was stored, so that
  // an adapter with a longer id still recognises its own states.
  char own_id[16];
  std::snprintf(own_id, sizeof own_id, "%s", d->id ? d->id : "");
  if (std::strcmp(id, own_id) != 0) {
    fail(msg, msg_size, "state belongs to another game (%s)", id);
    return nullptr;
  }
  if (d->fingerprint && get32(data + 60) != d->fingerprint()) {
    fail(msg, msg_size, "state was made with a different ROM revision");
    return nullptr;
  }
  std::uint32_t tw = get16(data + 76), th = get16(data + 78);
  std::uint64_t t = static_cast<std::uint64_t>(tw) * th * 2;
  // Header, thumbnail and the 4-byte blob length must end before the CRC: with 160x120, 84 + 38400
  // may not exceed length - 4.
  if (tw == 0 || th == 0 || tw > 1024 || th > 1024 || 84 + t > length - 4) {
    fail(msg, msg_size, "file is damaged (thumbnail)");
    return nullptr;
  }
  if (slot) {
    slot->saved_at = static_cast<std::int64_t>(get64(data + 64));
    slot->frames = get32(data + 72);
    slot->thumb_width = static_cast<std::int32_t>(tw);
    slot->thumb_height = static_cast<std::int32_t>(th);
  }
  std::uint64_t blob_len = get32(data + FE_STATE_HEADER_SIZE + t);
  // Header, thumbnail, blob and the 8 bytes of length and CRC must add up to the file exactly.
  if (FE_STATE_OVERHEAD + t + blob_len != length) {
    fail(msg, msg_size, "file is damaged (size mismatch)");
    return nullptr;
  }
  if (slot && g_app.renderer)
    set_thumbnail(slot, data + FE_STATE_HEADER_SIZE, static_cast<int>(tw), static_cast<int>(th));
  const std::uint8_t* blob = data + FE_STATE_HEADER_SIZE + t + 4;
  // The adapter can reject the blob with its own reason; blob_length is set only on success.
  if (d->check_state && !d->check_state(blob, blob_len, msg, msg_size)) return nullptr;
  *blob_length = blob_len;
  return blob;
}

std::uint8_t* fe_state_file_read(const char* path, std::uint64_t* length, char* reason,
                                 std::size_t reason_size) {
  std::uint8_t* data = fe_read_file(path, length, FE_STATE_FILE_MAX);
  if (!data) {
    // Saved because formatting and fe_path_exists may change errno, restored so the caller sees
    // the read's error.
    int error = errno;
    if (error == EFBIG)
      fail(reason, reason_size, "file is too large to be a save state");
    else if (error == EINVAL)
      fail(reason, reason_size, "not a regular file");
    else if (fe_path_exists(path))
      fail(reason, reason_size, "cannot read file: %s", std::strerror(error));
    else
      fail(reason, reason_size, "cannot read file");
    errno = error;
  }
  return data;
}
