/*
 * Test fixtures for the archive tests. The file provides a self-deleting temporary folder, file
 * helpers and a snapshot of a tree as path-to-description strings. Its ZIP and tar writers lay out
 * every header field by hand, so tests can record wrong sizes, CRCs, flags, types and names on
 * purpose. zlib supplies raw Deflate, gzip and CRC-32. read_zip_directory parses back the central
 * directory that create_zip writes, and run_command runs external archivers as a cross-check.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace files::archive_ops::testing {
namespace {

namespace fs = std::filesystem;

// Little-endian writers, as both ZIP and zlib-free header fields need: put16(out, 0x1234) appends
// 0x34 then 0x12, and put32 and put64 split into low half first.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Negative window bits give a raw stream without a header, and window bits plus 16 give a gzip
// wrapper. The output buffer is sized from deflateBound with slack, so one Z_FINISH call must
// finish the stream.
std::string compress_with(std::string_view data, int window_bits) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    ADD_FAILURE() << "deflateInit2";
    return {};
  }
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// An octal header field of `width` bytes (width - 1 digits and a NUL).
void put_octal(char* field, std::size_t width, std::uint64_t value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(width - 1),
                static_cast<unsigned long long>(value));
  // snprintf writes width - 1 digits and a NUL, so copying width bytes also stores the terminator.
  // For example, width 8 and mode 0644 give "0000644\0".
  std::memcpy(field, digits, width);
}

// Builds one 512-byte ustar header block. Names and link targets longer than 100 bytes are cut,
// uid and gid are 0, and the modification time is fixed so that output does not depend on the
// clock.
std::string tar_header(const std::string& name, char type, std::uint64_t size,
                       const std::string& link_target, std::uint32_t mode) {
  char block[512] = {};
  std::memcpy(block, name.data(), std::min<std::size_t>(name.size(), 100));
  put_octal(block + 100, 8, mode);
  put_octal(block + 108, 8, 0);
  put_octal(block + 116, 8, 0);
  // Eleven octal digits hold at most 077777777777, which is 8 GiB - 1. Above that, for example
  // 8589934592 (2 << 32), the size is written in base-256, putting 0x02 at block[131] and zeros in
  // the bytes after it.
  if (size <= 077777777777ULL) {
    put_octal(block + 124, 12, size);
  } else {
    // GNU base-256: the high bit of the first byte marks a binary big-endian number.
    block[124] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i)
      block[135 - i] = static_cast<char>((size >> (8 * i)) & 0xff);
  }
  put_octal(block + 136, 12, 1700000000);
  block[156] = type;
  std::memcpy(block + 157, link_target.data(), std::min<std::size_t>(link_target.size(), 100));
  std::memcpy(block + 257, "ustar", 6);
  std::memcpy(block + 263, "00", 2);
  // The checksum is taken over the block with its own field filled with spaces. It is then stored
  // as six octal digits, a NUL and a space.
  std::memset(block + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : block)
    sum += c;
  std::snprintf(block + 148, 8, "%06o", sum);
  block[155] = ' ';
  return std::string(block, sizeof block);
}

// Pads to the next 512-byte boundary: 700 bytes gain 324 to reach 1024. An exact multiple gains
// nothing.
void pad_block(std::string& out) {
  if (out.size() % 512 != 0) out.append(512 - out.size() % 512, '\0');
}

}  // namespace

// mkdtemp replaces the XXXXXX in place. On failure, the test is marked failed but path_ still
// takes the unchanged pattern.
TestFolder::TestFolder() {
  std::string pattern = "/tmp/files-archive-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  path_ = pattern;
}

// The error_code overload keeps a failing removal from throwing out of a destructor.
TestFolder::~TestFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// symlink_status describes links rather than their targets, and the iterator does not descend
// through directory links, so a link shows up as its target text. The error_code overloads end the
// walk quietly instead of throwing.
std::map<std::string, std::string> tree_snapshot(const fs::path& root, std::size_t inline_limit) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string key = p.lexically_relative(root).string();
    const auto status = it->symlink_status();
    if (fs::is_symlink(status)) {
      out[key] = "link:" + fs::read_symlink(p).string();
    } else if (fs::is_directory(status)) {
      out[key] = "dir";
    } else if (fs::is_regular_file(status)) {
      const std::string content = read_file(p);
      out[key] = content.size() <= inline_limit
                     ? "file:" + content
                     : "file:" + std::to_string(content.size()) + " bytes";
    } else {
      out[key] = "other";
    }
  }
  return out;
}

// Sorted so that comparisons do not depend on the order the file system lists entries.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::uint32_t crc32_of(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string deflate_raw(std::string_view data) {
  return compress_with(data, -15);
}
std::string gzip(std::string_view data) {
  return compress_with(data, 15 + 16);
}

namespace {

/// One member's local header and data onto `out`, and its central directory record onto
/// `central`.
void write_zip_member(const ZipMember& m, std::string& out, std::string& central) {
  const std::string stored =
      m.stored_bytes ? *m.stored_bytes : (m.deflate ? deflate_raw(m.content) : m.content);
  const std::uint64_t usize = m.declared.value_or(m.content.size());
  const std::uint64_t csize = stored.size();
  // When either size reaches 0xffffffff, both 32-bit size fields become 0xffffffff. The real
  // values then go in a ZIP64 extra field (id 1, 16 bytes) in the same order, and "version needed"
  // rises to 45.
  const bool zip64 = usize >= 0xffffffffULL || csize >= 0xffffffffULL;
  std::string extra;
  if (zip64) {
    put16(extra, 0x0001);
    put16(extra, 16);
    put64(extra, usize);
    put64(extra, csize);
  }
  const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
  // The fields both headers share, from "version needed" to the extra field's length.
  std::string common;
  put16(common, zip64 ? 45 : 20);
  put16(common, m.flags);
  put16(common, m.deflate ? 8 : 0);
  put16(common, 0);                        // time 00:00:00
  put16(common, (0 << 9) | (1 << 5) | 1);  // date 1980-01-01
  put32(common, m.crc.value_or(crc32_of(m.content)));
  put32(common, zip64 ? 0xffffffffU : static_cast<std::uint32_t>(csize));
  put32(common, zip64 ? 0xffffffffU : static_cast<std::uint32_t>(usize));
  put16(common, static_cast<std::uint32_t>(m.name.size()));
  put16(common, static_cast<std::uint32_t>(extra.size()));

  // Local file header signature, followed by the shared fields, the name, the extra field and the
  // data.
  put32(out, 0x04034b50);
  out += common + m.name + extra + stored;

  // Central directory record. It adds the rest of its fields around the same shared bytes, with
  // the Unix mode in the high 16 bits of the external attributes and the local header's offset.
  put32(central, 0x02014b50);
  put16(central, (3 << 8) | (zip64 ? 45 : 20));  // made by Unix
  central += common;
  put16(central, 0);  // comment
  put16(central, 0);  // disk
  put16(central, 0);  // internal attributes
  put32(central, m.unix_mode << 16);
  put32(central, offset);
  central += m.name + extra;
}

}  // namespace

// All local entries come first, then the central directory, then the end record. The end record
// gives disk numbers 0, the entry count twice (capped at 0xffff), the directory's size and offset,
// and an empty comment.
std::string build_zip(const std::vector<ZipMember>& members) {
  std::string out;
  std::string central;
  for (const ZipMember& m : members)
    write_zip_member(m, out, central);
  const std::uint32_t central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(std::min<std::size_t>(members.size(), 0xffff)));
  put16(out, static_cast<std::uint32_t>(std::min<std::size_t>(members.size(), 0xffff)));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, 0);
  return out;
}

std::string build_tar(const std::vector<TarMember>& members, bool unterminated) {
  std::string out;
  for (const TarMember& m : members) {
    // A pax header becomes an 'x' member named after the real one, with the records as its data,
    // padded to a block before the real header.
    if (!m.pax.empty()) {
      std::string records;
      for (const auto& [key, value] : m.pax) {
        // A record is "<length> <key>=<value>\n", the length counting itself.
        const std::string body = " " + key + "=" + value + "\n";
        // The length is raised until it counts its own digits. For " path=x\n" (8 bytes), 9 fits
        // at once. For a 98-byte body, 99 fails (2 + 98), 100 fails (3 + 98) and 101 fits.
        std::size_t length = body.size() + 1;
        while (std::to_string(length).size() + body.size() != length)
          ++length;
        records += std::to_string(length) + body;
      }
      out += tar_header("PaxHeader/" + m.name.substr(0, 80), 'x', records.size(), "", 0644);
      out += records;
      pad_block(out);
    }
    // A declared size that differs from the content lets tests build truncated or overlong
    // members. Folders always get mode 0755.
    out += tar_header(m.name, m.type, m.declared.value_or(m.content.size()), m.link_target,
                      m.type == '5' ? 0755 : m.mode);
    out += m.content;
    pad_block(out);
  }
  // Two zero blocks end a tar. Leaving them out lets tests feed a stream that stops right after
  // its last member.
  if (!unterminated) out.append(1024, '\0');
  return out;
}

// The end record must be the last 22 bytes, so a trailing comment fails. Field offsets follow the
// central directory record layout, starting at 46 bytes for the name. zip.at throws on truncated
// input rather than reading past the end.
std::vector<ZipDirectoryEntry> read_zip_directory(const std::string& zip) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(zip.at(at)) |
                                      static_cast<unsigned char>(zip.at(at + 1)) << 8);
  };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  std::vector<ZipDirectoryEntry> entries;
  if (zip.size() < 22 || u32(zip.size() - 22) != 0x06054b50) {
    ADD_FAILURE() << "no end of central directory record";
    return entries;
  }
  // Offset 10 in the end record is the total entry count, and offset 16 is where the directory
  // starts.
  const std::size_t count = u16(zip.size() - 22 + 10);
  std::size_t at = u32(zip.size() - 22 + 16);
  for (std::size_t i = 0; i < count; ++i) {
    if (u32(at) != 0x02014b50) {
      ADD_FAILURE() << "bad central directory record " << i;
      break;
    }
    ZipDirectoryEntry e;
    e.version_needed = u16(at + 6);
    e.flags = u16(at + 8);
    e.method = u16(at + 10);
    e.dos_time = u16(at + 12);
    e.dos_date = u16(at + 14);
    const std::size_t name_length = u16(at + 28);
    const std::size_t extra_length = u16(at + 30);
    const std::size_t comment_length = u16(at + 32);
    e.external_attributes = u32(at + 38);
    e.name = zip.substr(at + 46, name_length);
    e.extra = zip.substr(at + 46 + name_length, extra_length);
    entries.push_back(std::move(e));
    at += 46 + name_length + extra_length + comment_length;
  }
  return entries;
}

// std::system returns -1 when no shell could start. A command ended by a signal is reported as -1
// too, so only normal exits give their status.
int run_command(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace files::archive_ops::testing
