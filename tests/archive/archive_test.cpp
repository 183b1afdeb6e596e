// The ZIP reading, compression and CRC-32 module.
#include <cstdlib>
#include <cstring>

#include <malloc.h>
#include <unistd.h>

#include "tests/board/board_fixture.h"

namespace {

// Copies a C string's characters, without the terminating NUL, into a byte vector, so "hello"
// gives five bytes.
std::vector<std::uint8_t> bytes(const char* text) { return {text, text + std::strlen(text)}; }

// Each path here must make archive_open return 0: a missing file, a folder, an empty file, a file
// holding only a local-header signature and text, and a real archive whose end record is cut.
TEST(Archive, OpensOnlyReadableZipFiles) {
  archive ar{};
  EXPECT_EQ(archive_open(&ar, "/nonexistent/gorlundz.zip"), 0);
  EXPECT_EQ(archive_open(&ar, testing::TempDir().c_str()), 0);  // a folder

  temp_file empty("empty.zip");
  write_text(empty, "");
  EXPECT_EQ(archive_open(&ar, empty.path()), 0);

  temp_file text("text.zip");
  write_text(text, "PK\x03\x04 but no archive follows");
  EXPECT_EQ(archive_open(&ar, text.path()), 0);

  temp_file truncated("truncated.zip");
  write_archive(truncated, {{"a.bin", bytes("hello"), false, 0}});
  {
    // Opened only to learn the file's size by seeking to its end, so the cut can be measured from
    // it.
    std::FILE* f = std::fopen(truncated.path(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    ASSERT_EQ(truncate(truncated.path(), size - 10), 0);  // cut into the end record
  }
  EXPECT_EQ(archive_open(&ar, truncated.path()), 0);
  // A failed open leaves the handle null, which is why the close below has nothing to release.
  EXPECT_EQ(ar.handle, nullptr);
  archive_close(&ar);  // closing an archive that never opened is harmless
}

// Matching compares the whole stored path without regard to case and returns the member's index in
// write order: "ROMS/inner.bin" is 0 and "Top.BIN" is 1, while a bare name, a prefix or an empty
// name gives -1.
TEST(Archive, LocatesWholeNamesIgnoringCase) {
  temp_file file("names.zip");
  write_archive(file,
                {{"ROMS/inner.bin", bytes("x"), false, 0}, {"Top.BIN", bytes("yy"), false, 0}});
  archive ar{};
  ASSERT_EQ(archive_open(&ar, file.path()), 1);
  EXPECT_EQ(archive_locate(&ar, "top.bin"), 1);
  EXPECT_EQ(archive_locate(&ar, "TOP.BIN"), 1);
  EXPECT_EQ(archive_locate(&ar, "inner.bin"),
            -1);  // a member inside a folder never matches its bare name
  EXPECT_EQ(archive_locate(&ar, "roms/INNER.bin"), 0);
  EXPECT_EQ(archive_locate(&ar, "top"), -1);
  EXPECT_EQ(archive_locate(&ar, ""), -1);
  archive_close(&ar);
}

TEST(Archive, StatsAndExtractsStoredAndDeflatedMembers) {
  std::vector<std::uint8_t> big(100000);
  // Each byte is (i % 251) XOR (i >> 9), mixing a 251-byte cycle with a value that steps every 512
  // bytes, so the data is neither constant nor a short repeat; level 0 stores it and level 6
  // deflates it.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251 ^ i >> 9);
  for (int level : {0, 6}) {
    temp_file file("members.zip");
    std::string error;
    ASSERT_TRUE(testrom_write_zip(
        file.path(), {{"big.bin", big, false, 0}, {"empty.bin", {}, false, 0}}, level, &error));
    archive ar{};
    ASSERT_EQ(archive_open(&ar, file.path()), 1);
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // Stat reports the uncompressed size and a CRC equal to archive_crc32 from seed 0 over the
    // original bytes; indexes 7 and -1 lie outside the two members and give 0.
    ASSERT_EQ(archive_stat(&ar, 0, &size, &crc), 1);
    EXPECT_EQ(size, big.size());
    EXPECT_EQ(crc, archive_crc32(0, big.data(), big.size()));
    EXPECT_EQ(archive_stat(&ar, 7, &size, &crc), 0);
    EXPECT_EQ(archive_stat(&ar, -1, &size, &crc), 0);

    std::size_t got = 0;
    // The returned block is malloc'd and belongs to the caller, who frees it with std::free; its
    // length comes back through got.
    std::uint8_t* data = archive_extract(&ar, 0, &got);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(got, big.size());
    EXPECT_EQ(std::memcmp(data, big.data(), got), 0);
    std::free(data);

    // Even the empty member yields a non-null block with a size of 0, so a null return means
    // failure, not an empty member.
    data = archive_extract(&ar, 1, &got);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(got, 0u);
    std::free(data);
    EXPECT_EQ(archive_extract(&ar, 5, &got), nullptr);
    archive_close(&ar);
  }
}

// The extracted block is exactly the member's size, so that a reader running past the member's
// end is caught by the address sanitizer (whose allocator reports the size asked for).
TEST(Archive, ExtractsIntoABlockOfExactlyTheMembersSize) {
#if defined(__SANITIZE_ADDRESS__)
  temp_file file("exact.zip");
  write_archive(file, {{"five.bin", bytes("hello"), false, 0}});
  archive ar{};
  ASSERT_EQ(archive_open(&ar, file.path()), 1);
  std::size_t got = 0;
  std::uint8_t* data = archive_extract(&ar, 0, &got);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(malloc_usable_size(data), 5u);
  std::free(data);
  archive_close(&ar);
#else
  GTEST_SKIP() << "the block's exact size shows only in the address-sanitized build";
#endif
}

TEST(Archive, ExtractRefusesDataThatDoesNotMatchTheDirectory) {
  std::vector<std::uint8_t> data(4096, 0x5A);
  // The damaged member is written with the CRC of the undamaged data, so the directory stays
  // consistent while its bytes differ in one bit.
  std::uint32_t good_crc = archive_crc32(0, data.data(), data.size());
  std::vector<std::uint8_t> damaged = data;
  damaged[1000] ^= 0x01;
  temp_file file("damaged.zip");
  write_archive(file, {{"damaged.bin", damaged, true, good_crc}, {"fine.bin", data, false, 0}});
  archive ar{};
  ASSERT_EQ(archive_open(&ar, file.path()), 1);
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  ASSERT_EQ(archive_stat(&ar, 0, &size, &crc), 1);
  EXPECT_EQ(crc, good_crc);  // the directory is intact
  std::size_t got = 0;
  // Extraction checks the data against the directory's CRC and refuses the mismatch, yet the next
  // member of the same open archive still extracts.
  EXPECT_EQ(archive_extract(&ar, 0, &got), nullptr);
  std::uint8_t* fine = archive_extract(&ar, 1, &got);
  EXPECT_NE(fine, nullptr);
  std::free(fine);
  archive_close(&ar);
}

TEST(Archive, Crc32MatchesTheStandardCheckValue) {
  EXPECT_EQ(archive_crc32(0, "123456789", 9), 0xCBF43926u);
  // A zero-length pass from seed 0 gives 0, and the result of one call seeds the next.
  EXPECT_EQ(archive_crc32(0, nullptr, 0), 0u);
  // Chaining over pieces equals one pass over the whole.
  EXPECT_EQ(archive_crc32(archive_crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST(Archive, CompressesAndUncompressesZlibStreams) {
  std::vector<std::uint8_t> raw(50000);
  // Each byte is (i * 7) / 13 truncated to 8 bits, a slowly rising ramp that deflates well; the
  // size argument goes in as the output capacity and comes back as the packed length.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>((i * 7) / 13);
  std::vector<std::uint8_t> packed(archive_compress_bound(raw.size()));
  std::size_t packed_size = packed.size();
  ASSERT_EQ(archive_compress(packed.data(), &packed_size, raw.data(), raw.size(), 1), 1);
  EXPECT_LT(packed_size, raw.size());
  EXPECT_EQ(packed[0], 0x78);  // a zlib header, not a raw deflate stream

  std::vector<std::uint8_t> out(raw.size());
  std::size_t out_size = out.size();
  ASSERT_EQ(archive_uncompress(out.data(), &out_size, packed.data(), packed_size), 1);
  EXPECT_EQ(out_size, raw.size());
  EXPECT_EQ(out, raw);

  // Every failure below returns 0: an output one byte short, input cut to half its length, and one
  // byte flipped mid-stream.
  out_size = raw.size() - 1;  // no room for the last byte
  EXPECT_EQ(archive_uncompress(out.data(), &out_size, packed.data(), packed_size), 0);
  out_size = out.size();
  EXPECT_EQ(archive_uncompress(out.data(), &out_size, packed.data(), packed_size / 2),
            0);  // cut short
  packed[packed_size / 2] ^= 0xFF;
  out_size = out.size();
  EXPECT_EQ(archive_uncompress(out.data(), &out_size, packed.data(), packed_size), 0);  // damaged

  // Four bytes of capacity cannot hold the compressed stream, so compress reports failure instead
  // of writing past it.
  std::size_t tiny = 4;
  EXPECT_EQ(archive_compress(packed.data(), &tiny, raw.data(), raw.size(), 6), 0);  // does not fit
}

}  // namespace
