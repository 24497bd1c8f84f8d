/*
 * Finds the fuse block in an executable's bytes, parses change requests and overwrites single fuse
 * bytes in place. Reading and writing both load the whole file and pass it to FindFuseBlock, which
 * accepts exactly one sentinel followed by a complete block of the known version and fuse count.
 * Writing checks the requests first, then the block, and only then touches the file, at the offset
 * that the search reported. Failures come back as false with a message, and success leaves *error
 * as it was.
 */
#include "tools/fuses/fuse_editor.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>

#include "engine/base/file.h"
#include "engine/base/file_path.h"

namespace brindlex::fuses {

namespace {

constexpr std::string_view kOnWord = "on";
constexpr std::string_view kOffWord = "off";
constexpr std::string_view kHexPrefix = "0x";

// Five characters hold "0x", two digits and the terminating zero; the value 7 gives "0x07".
std::string HexByte(uint8_t value) {
  char text[5];
  std::snprintf(text, sizeof(text), "0x%02x", value);
  return text;
}

// Takes exactly four characters: a lower-case "0x" and two digits of either case. *value changes
// only on success.
bool ParseHexByte(std::string_view text, uint8_t* value) {
  if (text.size() != kHexPrefix.size() + 2 || text.substr(0, kHexPrefix.size()) != kHexPrefix)
    return false;
  // The prefix is cut off because from_chars does not accept "0x", even in base 16.
  const std::string_view digits = text.substr(kHexPrefix.size());
  unsigned parsed = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed, 16);
  // from_chars stops at the first character it cannot use, so "0x1g" would parse as 1 without the
  // check on end.
  if (ec != std::errc() || end != digits.data() + digits.size())
    return false;
  *value = static_cast<uint8_t>(parsed);
  return true;
}

// The whole file, read from its start.
bool ReadWholeFile(base::File& file, std::string* bytes) {
  const int64_t length = file.GetLength();
  // A negative length means failure. The upper bound keeps the cast and the resize below within
  // what a string can hold.
  if (length < 0 || static_cast<uint64_t>(length) > bytes->max_size())
    return false;
  bytes->resize(static_cast<size_t>(length));
  size_t done = 0;
  // One read is limited to the range of int and may return less than asked, so the loop goes on
  // from done. A 3 GiB file needs at least two rounds.
  while (done < bytes->size()) {
    const int chunk =
        static_cast<int>(std::min<size_t>(bytes->size() - done, std::numeric_limits<int>::max()));
    const int read = file.Read(static_cast<int64_t>(done), bytes->data() + done, chunk);
    // Zero means the file ended before its reported length; that counts as a failure, so no
    // zero-filled tail is taken for file contents.
    if (read <= 0)
      return false;
    done += static_cast<size_t>(read);
  }
  return true;
}

std::string OpenError(const std::string& path, const base::File& file) {
  return "cannot open " + path + ": " + base::File::ErrorToString(file.error_details());
}

}  // namespace

bool FindFuseBlock(std::string_view file_bytes, FuseBlockView* block, std::string* error) {
  const std::boyer_moore_horspool_searcher searcher(kFuseSentinel.begin(), kFuseSentinel.end());
  const auto first = std::search(file_bytes.begin(), file_bytes.end(), searcher);
  if (first == file_bytes.end()) {
    *error = "no fuse block: the file holds no fuse sentinel (is it a Brindlex executable?)";
    return false;
  }
  // Overlapping occurrences count too, so the second search starts one byte after the first.
  if (std::search(first + 1, file_bytes.end(), searcher) != file_bytes.end()) {
    *error = "the fuse sentinel occurs more than once; refusing to guess which block is real";
    return false;
  }
  const size_t offset = static_cast<size_t>(first - file_bytes.begin());
  // This must come before substr, which would quietly return a shorter view that the indexing
  // below would overrun. The subtraction cannot wrap because offset lies within the file.
  if (file_bytes.size() - offset < kFuseBlockSize) {
    *error = "the fuse block is cut off by the end of the file";
    return false;
  }
  const std::string_view found = file_bytes.substr(offset, kFuseBlockSize);
  // The cast keeps a byte such as 0xff at 255 where char is signed, both in the comparison and in
  // the message.
  const auto version = static_cast<uint8_t>(found[kFuseVersionOffset]);
  if (version != kFuseBlockVersion) {
    *error = "fuse block version " + std::to_string(version) + " is not the supported version " +
             std::to_string(kFuseBlockVersion);
    return false;
  }
  const auto length = static_cast<uint8_t>(found[kFuseLengthOffset]);
  if (length != kFuseCount) {
    *error = "the fuse block holds " + std::to_string(length) + " fuses, expected " +
             std::to_string(kFuseCount);
    return false;
  }
  // The result is filled in only after every check, so a refusal leaves the caller's *block
  // unchanged.
  block->offset = offset;
  for (size_t i = 0; i < kFuseCount; ++i)
    block->fuses[i] = static_cast<uint8_t>(found[kFuseBytesOffset + i]);
  return true;
}

bool ParseFuseAssignment(std::string_view text, FuseAssignment* assignment, std::string* error) {
  // Splits at the first "=", so "0=on=off" gives the value "on=off", which is refused below.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    *error = "expected N=on|off|0xHH, got \"" + std::string(text) + "\"";
    return false;
  }
  const std::string_view number = text.substr(0, equals);
  const std::string_view value_text = text.substr(equals + 1);
  size_t fuse = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fuse);
  // Parsing into an unsigned type refuses "-1", the check on end refuses "1x", and a number too
  // large for size_t sets ec.
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() ||
      fuse >= kFuseCount) {
    *error = "no fuse \"" + std::string(number) + "\": fuses are numbered 0 to " +
             std::to_string(kFuseCount - 1);
    return false;
  }
  uint8_t value = 0;
  // The words must match exactly, in lower case. A bare "1" is refused: other byte values need the
  // 0xHH form, so "3=0x32" stores 0x32 in fuse 3.
  if (value_text == kOnWord) {
    value = kFuseOn;
  } else if (value_text == kOffWord) {
    value = kFuseOff;
  } else if (!ParseHexByte(value_text, &value)) {
    *error = "fuse value \"" + std::string(value_text) + "\" is not on, off or 0xHH";
    return false;
  }
  assignment->fuse = fuse;
  assignment->value = value;
  return true;
}

bool ReadFuseFile(const std::string& path, FuseBlockView* block, std::string* error) {
  base::File file(base::FilePath(path), base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!file.IsValid()) {
    *error = OpenError(path, file);
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(file, &bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  // The view holds an offset and copied fuse bytes, so it stays valid after bytes is destroyed.
  return FindFuseBlock(bytes, block, error);
}

bool WriteFuseFile(const std::string& path,
                   const std::vector<FuseAssignment>& assignments,
                   FuseBlockView* before,
                   std::string* error) {
  // Requests are checked before the file is opened. A second request for the same fuse is refused,
  // since the result would depend on their order.
  std::set<size_t> named;
  for (const FuseAssignment& assignment : assignments) {
    if (assignment.fuse >= kFuseCount) {
      *error = "no fuse " + std::to_string(assignment.fuse);
      return false;
    }
    if (!named.insert(assignment.fuse).second) {
      *error = "fuse " + std::to_string(assignment.fuse) + " is named more than once";
      return false;
    }
  }
  // One open file for reading and writing, so that the bytes checked are the bytes changed.
  base::File file(base::FilePath(path),
                  base::File::FLAG_OPEN | base::File::FLAG_READ | base::File::FLAG_WRITE);
  if (!file.IsValid()) {
    *error = OpenError(path, file);
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(file, &bytes)) {
    *error = "cannot read " + path;
    return false;
  }
  FuseBlockView block;
  if (!FindFuseBlock(bytes, &block, error))
    return false;
  // Filled in before the first write, so it shows the old values even if a write then fails.
  if (before)
    *before = block;
  for (const FuseAssignment& assignment : assignments) {
    // The range check above keeps this among the block's fuse bytes: with the block at 100, fuse 3
    // is at 100 + kFuseBytesOffset + 3.
    const auto offset = static_cast<int64_t>(block.offset + kFuseBytesOffset + assignment.fuse);
    const char byte = static_cast<char>(assignment.value);
    // Once this loop has begun, false no longer means an unchanged file, since earlier requests
    // may already be written.
    if (file.Write(offset, &byte, 1) != 1) {
      *error = "cannot write to " + path;
      return false;
    }
  }
  // Reached with an empty request list too, in which case the block has been checked and no byte
  // changed.
  if (!file.Flush()) {
    *error = "cannot write to " + path;
    return false;
  }
  return true;
}

// Only kFuseOn reads as "on"; the hex value tells the other bytes apart.
std::string DescribeFuseByte(uint8_t value) {
  return std::string(value == kFuseOn ? kOnWord : kOffWord) + " (" + HexByte(value) + ")";
}

}  // namespace brindlex::fuses
