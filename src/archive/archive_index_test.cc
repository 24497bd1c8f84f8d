#include "src/archive/archive_index.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/base/string_number_conversions.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

// Contents: a.txt at 0..3, dir/b.js at 3..8, dir/sub/c.txt at 8..9; the header is 16 bytes, so
// the file is 25 bytes long.
constexpr uint32_t kHeaderSize = 16;
constexpr uint64_t kFileLength = 25;
constexpr char kIndex[] = R"({"files": {
  "a.txt": {"size": 3, "offset": "0"},
  "dir": {"files": {
    "b.js": {"size": 5, "offset": "3", "executable": true},
    "native.node": {"size": 7, "unpacked": true},
    "sub": {"files": {"c.txt": {"size": 1, "offset": "8"}}}}},
  "to-file": {"link": "dir/b.js"},
  "to-dir": {"link": "dir"},
  "chain": {"link": "to-dir"},
  "to-native": {"link": "dir/native.node"},
  "loop-a": {"link": "loop-b"},
  "loop-b": {"link": "loop-a"},
  "self": {"link": "self"},
  "absolute": {"link": "/dir/b.js"},
  "absolute-backslash": {"link": "\\dir"},
  "drive": {"link": "C:/dir"},
  "escape": {"link": "../dir/b.js"},
  "inner-dots": {"link": "dir/sub/../b.js"},
  "hybrid": {"link": "dir/sub", "files": {"ignored": {"size": 1, "offset": "0"}}}
}})";

ArchiveIndex MakeIndex(std::string_view json,
                       uint32_t header_size = kHeaderSize,
                       uint64_t file_length = kFileLength) {
  std::optional<ArchiveIndex> index = ArchiveIndex::Parse(json, header_size, file_length);
  if (!index) {
    ADD_FAILURE() << json;
    return std::move(*ArchiveIndex::Parse("{}", header_size, file_length));
  }
  return std::move(*index);
}

struct EntryCase {
  const char* path;
  bool found;
  uint32_t size = 0;
  uint64_t offset = 0;
  const char* location = "";
  bool unpacked = false;
};

TEST(ArchiveIndexTest, FindEntryWalksPathsAndLinks) {
  const ArchiveIndex index = MakeIndex(kIndex);
  const EntryCase cases[] = {
      {"a.txt", true, 3, 16, "a.txt"},
      {"dir/b.js", true, 5, 19, "dir/b.js"},
      // Both separators, in any mix.
      {"dir\\b.js", true, 5, 19, "dir/b.js"},
      {"dir/sub\\c.txt", true, 1, 24, "dir/sub/c.txt"},
      // An empty component starts again at the root.
      {"/a.txt", true, 3, 16, "a.txt"},
      {"dir//a.txt", true, 3, 16, "a.txt"},
      {"dir//b.js", false},
      // A trailing separator names the root, which is no file.
      {"a.txt/", false},
      {"dir/./b.js", true, 5, 19, "dir/b.js"},
      {"dir/sub/../b.js", true, 5, 19, "dir/b.js"},
      // Nothing above the root.
      {"..", false},
      {"../a.txt", false},
      {"dir/../../a.txt", false},
      {"missing", false},
      {"a.txt/x", false},
      // Links: at the end of the path, inside it, chained, and their refusals.
      {"to-file", true, 5, 19, "dir/b.js"},
      {"to-dir/b.js", true, 5, 19, "dir/b.js"},
      {"chain/sub/c.txt", true, 1, 24, "dir/sub/c.txt"},
      {"to-native", true, 7, 0, "dir/native.node", true},
      {"to-dir/native.node", true, 7, 0, "dir/native.node", true},
      {"inner-dots", true, 5, 19, "dir/b.js"},
      {"hybrid/c.txt", true, 1, 24, "dir/sub/c.txt"},
      {"hybrid/ignored", false},
      {"loop-a", false},
      {"loop-a/b.js", false},
      {"self", false},
      {"absolute", false},
      {"absolute-backslash/b.js", false},
      {"drive/b.js", false},
      {"escape", false},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.path);
    ArchiveFileEntry entry;
    entry.size = 77;
    std::string location = "untouched";
    ASSERT_EQ(index.FindEntry(c.path, &entry, &location), c.found);
    if (!c.found) {
      EXPECT_EQ(entry.size, 77u);
      EXPECT_EQ(location, "untouched");
      continue;
    }
    EXPECT_EQ(entry.size, c.size);
    EXPECT_EQ(entry.offset, c.offset);
    EXPECT_EQ(entry.unpacked, c.unpacked);
    EXPECT_EQ(location, c.location);
    EXPECT_FALSE(entry.integrity.has_value());
  }
}

TEST(ArchiveIndexTest, FileRecordsAreValidated) {
  struct RecordCase {
    const char* record;
    bool valid;
    uint64_t offset = 0;
    uint64_t file_length = 1000;
  };
  // The header is 8 bytes; the file 1000 unless a case says otherwise.
  const RecordCase cases[] = {
      {R"({"size": 1, "offset": "5"})", true, 13},
      {R"({"size": 1, "offset": "+5"})", true, 13},
      {R"({"size": 1, "offset": " 5"})", false},
      {R"({"size": 1, "offset": "5 "})", false},
      {R"({"size": 1, "offset": "-5"})", false},
      {R"({"size": 1, "offset": "+-5"})", false},
      {R"({"size": 1, "offset": "5x"})", false},
      {R"({"size": 1, "offset": "0x5"})", false},
      {R"({"size": 1, "offset": "+"})", false},
      {R"({"size": 1, "offset": ""})", false},
      {R"({"size": 1, "offset": 5})", false},
      {R"({"size": 1})", false},
      {R"({"size": 1, "unpacked": false})", false},
      {R"({"size": 1, "unpacked": true})", true, 0},
      {R"({"size": 1, "unpacked": "yes", "offset": "5"})", true, 13},
      // Overflow: of the text, and of the text plus the header size.
      {R"({"size": 1, "offset": "18446744073709551616"})", false},
      {R"({"size": 0, "offset": "18446744073709551615"})", false},
      // The bytes must lie inside the file: 8 + 991 + 1 = 1000 does, one more does not.
      {R"({"size": 1, "offset": "991"})", true, 999},
      {R"({"size": 1, "offset": "992"})", false},
      {R"({"size": 0, "offset": "992"})", true, 1000},
      // Sizes: a non-negative 32-bit signed integer.
      {R"({"size": 2147483647, "offset": "0"})", true, 8, 1ull << 32},
      {R"({"size": 2147483648, "offset": "0"})", false, 0, 1ull << 32},
      {R"({"size": -1, "offset": "0"})", false},
      {R"({"size": 1.5, "offset": "0"})", false},
      {R"({"size": "1", "offset": "0"})", false},
      {R"({"offset": "0"})", false},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.record);
    const ArchiveIndex index =
        MakeIndex(std::string(R"({"files": {"f": )") + c.record + "}}", 8, c.file_length);
    ArchiveFileEntry entry;
    ASSERT_EQ(index.FindEntry("f", &entry, nullptr), c.valid);
    ArchiveStats stats;
    EXPECT_EQ(index.Stat("f", &stats), c.valid);
    if (c.valid) {
      EXPECT_EQ(entry.offset, c.offset);
      EXPECT_EQ(stats.offset, c.offset);
      EXPECT_EQ(stats.type, ArchiveEntryType::kFile);
    }
  }
}

TEST(ArchiveIndexTest, ExecutableFlagIsKeptForPackedFiles) {
  const ArchiveIndex index = MakeIndex(kIndex);
  ArchiveFileEntry entry;
  ASSERT_TRUE(index.FindEntry("dir/b.js", &entry, nullptr));
  EXPECT_TRUE(entry.executable);
  ASSERT_TRUE(index.FindEntry("a.txt", &entry, nullptr));
  EXPECT_FALSE(entry.executable);
}

TEST(ArchiveIndexTest, StatDoesNotFollowTheLastLink) {
  const ArchiveIndex index = MakeIndex(kIndex);
  struct StatCase {
    const char* path;
    ArchiveEntryType type;
    uint32_t size = 0;
  };
  const StatCase cases[] = {
      {"", ArchiveEntryType::kDirectory},
      {"//", ArchiveEntryType::kDirectory},
      {"dir/", ArchiveEntryType::kDirectory},
      {"dir", ArchiveEntryType::kDirectory},
      {"to-dir/sub", ArchiveEntryType::kDirectory},
      {"a.txt", ArchiveEntryType::kFile, 3},
      {"dir/native.node", ArchiveEntryType::kFile, 7},
      {"to-file", ArchiveEntryType::kLink},
      {"hybrid", ArchiveEntryType::kLink},
      // A link is a link even when following it would fail.
      {"loop-a", ArchiveEntryType::kLink},
      {"absolute", ArchiveEntryType::kLink},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.path);
    ArchiveStats stats;
    ASSERT_TRUE(index.Stat(c.path, &stats));
    EXPECT_EQ(stats.type, c.type);
    EXPECT_EQ(stats.size, c.size);
    if (c.type != ArchiveEntryType::kFile) {
      EXPECT_EQ(stats.offset, 0u);
    }
  }
  ArchiveStats stats;
  EXPECT_FALSE(index.Stat("missing", &stats));
  EXPECT_FALSE(index.Stat("../a.txt", &stats));
}

TEST(ArchiveIndexTest, ListDirectoryGivesReachableNamesInByteOrder) {
  const ArchiveIndex index = MakeIndex(kIndex);
  std::vector<std::string> names;
  ASSERT_TRUE(index.ListDirectory("to-dir", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"b.js", "native.node", "sub"}));
  names.clear();
  ASSERT_TRUE(index.ListDirectory("chain/sub", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"c.txt"}));

  std::vector<std::string> untouched = {"kept"};
  EXPECT_FALSE(index.ListDirectory("a.txt", &untouched));
  EXPECT_FALSE(index.ListDirectory("loop-a", &untouched));
  EXPECT_FALSE(index.ListDirectory("missing", &untouched));
  EXPECT_EQ(untouched, (std::vector<std::string>{"kept"}));

  // Names that a caller could not look up again, or that would leave the folder when joined to
  // its path, are not listed (a NUL in a name refuses the whole index, below).
  const ArchiveIndex hostile = MakeIndex(R"({"files": {
      "": {"files": {}}, ".": {"files": {}}, "..": {"size": 1, "offset": "0"},
      "a/b": {"files": {}}, "a\\b": {"files": {}},
      "not-a-node": 5, "b": {"files": {}}, "B": {"size": 0, "offset": "0"}}})");
  names.clear();
  ASSERT_TRUE(hostile.ListDirectory("", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"B", "b"}));
}

TEST(ArchiveIndexTest, RealPathGivesOneLevelOfLink) {
  const ArchiveIndex index = MakeIndex(kIndex);
  struct RealPathCase {
    const char* path;
    const char* real_path;  // null: refused
  };
  const RealPathCase cases[] = {
      {"to-file", "dir/b.js"},
      {"chain", "to-dir"},
      // Written as the walk reads it.
      {"inner-dots", "dir/b.js"},
      {"dir\\b.js", "dir\\b.js"},
      {"to-dir/b.js", "to-dir/b.js"},
      {"absolute", nullptr},
      {"absolute-backslash", nullptr},
      {"drive", nullptr},
      {"escape", nullptr},
      {"missing", nullptr},
  };
  for (const RealPathCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::string real_path = "untouched";
    ASSERT_EQ(index.RealPath(c.path, &real_path), c.real_path != nullptr);
    EXPECT_EQ(real_path, c.real_path ? c.real_path : "untouched");
  }
}

// Cycles end through the link budget; a legitimate chain within the budget still resolves.
TEST(ArchiveIndexTest, LinkChainsResolveUpToTheBudget) {
  std::string json = R"({"files": {"target": {"size": 0, "offset": "0"})";
  for (int i = 0; i < kArchiveMaxLinkFollows + 1; ++i) {
    const std::string next = i == 0 ? std::string("target") : "l" + base::NumberToString(i - 1);
    json += ", \"l" + base::NumberToString(i) + "\": {\"link\": \"" + next + "\"}";
  }
  json += "}}";
  const ArchiveIndex index = MakeIndex(json);
  ArchiveFileEntry entry;
  // l(n) needs n + 1 link follows.
  EXPECT_TRUE(
      index.FindEntry("l" + base::NumberToString(kArchiveMaxLinkFollows - 1), &entry, nullptr));
  EXPECT_FALSE(
      index.FindEntry("l" + base::NumberToString(kArchiveMaxLinkFollows), &entry, nullptr));
}

// Every look-up of the script side resolves through here: stat, realpath, readlink, following a
// link and the module loader must agree on where a path leads.
TEST(ArchiveIndexTest, ResolveGivesEachEntrysOwnLocation) {
  const ArchiveIndex index = MakeIndex(kIndex);
  struct ResolveCase {
    const char* path;
    // Null: the look-up fails with `failure`.
    const char* location;
    ArchiveEntryType type = ArchiveEntryType::kFile;
    ArchiveLookUpFailure failure = ArchiveLookUpFailure::kNotFound;
  };
  const ResolveCase cases[] = {
      {"", "", ArchiveEntryType::kDirectory},
      {"a.txt", "a.txt"},
      {"dir", "dir", ArchiveEntryType::kDirectory},
      {"to-dir", "dir", ArchiveEntryType::kDirectory},
      {"to-dir/sub", "dir/sub", ArchiveEntryType::kDirectory},
      {"chain/sub/c.txt", "dir/sub/c.txt"},
      {"inner-dots", "dir/b.js"},
      {"dir//a.txt", "a.txt"},
      {"to-native", "dir/native.node"},
      {"missing", nullptr},
      {"a.txt/x", nullptr, ArchiveEntryType::kFile, ArchiveLookUpFailure::kNotADirectory},
      {"to-file/x", nullptr, ArchiveEntryType::kFile, ArchiveLookUpFailure::kNotADirectory},
      {"loop-a", nullptr, ArchiveEntryType::kFile, ArchiveLookUpFailure::kTooManyLinks},
      {"self/x", nullptr, ArchiveEntryType::kFile, ArchiveLookUpFailure::kTooManyLinks},
      {"escape", nullptr},
      {"absolute", nullptr},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    ArchiveResolvedPath resolved;
    resolved.location = "untouched";
    ArchiveLookUpFailure failure = ArchiveLookUpFailure::kUnreadableRecord;
    const bool found = index.Resolve(c.path, &resolved, &failure);
    ASSERT_EQ(found, c.location != nullptr);
    if (!found) {
      EXPECT_EQ(failure, c.failure);
      EXPECT_EQ(resolved.location, "untouched");
      continue;
    }
    EXPECT_EQ(resolved.location, c.location);
    EXPECT_EQ(resolved.stats.type, c.type);
  }

  // A link that leads to a damaged file record.
  const ArchiveIndex damaged =
      MakeIndex(R"({"files": {"bad": {"size": -1}, "to-bad": {"link": "bad"}}})");
  ArchiveResolvedPath resolved;
  ArchiveLookUpFailure failure = ArchiveLookUpFailure::kNotFound;
  EXPECT_FALSE(damaged.Resolve("to-bad", &resolved, &failure));
  EXPECT_EQ(failure, ArchiveLookUpFailure::kUnreadableRecord);
}

// Two links that cycle through long targets end on the bytes they walk, long before the link
// count would end them.
TEST(ArchiveIndexTest, LongLinkTargetsDrawFromOneBudget) {
  std::string padding;
  for (size_t i = 0; i < kArchiveMaxLinkTargetBytes / 4; i += 2)
    padding += "./";
  const std::string json = R"({"files": {"a": {"link": ")" + padding + R"(b"}, "b": {"link": ")" +
                           padding + R"(a"}, "c": {"link": ")" + padding +
                           R"(t"}, "t": {"size": 0, "offset": "0"}}})";
  const ArchiveIndex index = MakeIndex(json);
  ArchiveResolvedPath resolved;
  ArchiveLookUpFailure failure = ArchiveLookUpFailure::kNotFound;
  EXPECT_FALSE(index.Resolve("a", &resolved, &failure));
  EXPECT_EQ(failure, ArchiveLookUpFailure::kTooManyLinks);
  ArchiveFileEntry entry;
  EXPECT_FALSE(index.FindEntry("a", &entry, nullptr));
  // One long target alone still resolves.
  EXPECT_TRUE(index.Resolve("c", &resolved, &failure));
  EXPECT_EQ(resolved.location, "t");
}

TEST(ArchiveIndexTest, IndexesTheWalkCannotAnswerSafelyAreRefused) {
  struct WellFormedCase {
    const char* json;
    bool well_formed;
  };
  const WellFormedCase cases[] = {
      {kIndex, true},
      {R"({"files": {}})", true},
      // A link whose value is no text: the walk would take the node for what it is not.
      {R"({"link": {}})", false},
      {R"({"files": {"a": {"link": 5}}})", false},
      {R"({"files": {"d": {"files": {"a": {"link": null}}}}})", false},
      // A NUL would cut the target or the name short where the system reads it.
      {R"({"files": {"a": {"link": "..\u0000"}}})", false},
      {R"({"files": {"a\u0000b": {"size": 0, "offset": "0"}}})", false},
      // Children that are not nodes are ignored, as before.
      {R"({"files": {"a": 5}})", true},
  };
  for (const WellFormedCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ArchiveIndex::Parse(c.json, kHeaderSize, kFileLength).has_value(), c.well_formed);
  }
}

// The format's leniencies, its depth bound and repeated keys, read as the format describes them.
TEST(ArchiveIndexTest, ParseReadsTheFormatsJson) {
  auto nested = [](int depth) {
    std::string json;
    for (int level = 1; level < depth; ++level)
      json += R"({"files": {"d": )";
    json += "{}";
    for (int level = 1; level < depth; ++level)
      json += "}}";
    return json;
  };
  struct ParseCase {
    std::string json;
    bool parses;
  } cases[] = {
      {R"({"files": {}})", true},
      {"{\"files\": {} // a comment\n}", true},
      {"{\"files\": {\"a\": {\"link\": \"x\\vy\\x41\"}}}", true},
      {"{\"files\": {\"tab\tin\": {\"files\": {}}}}", true},
      {R"({"files": {},})", false},
      {R"({"files": {"\ud800": {"files": {}}}})", false},
      {"{\"files\": {\"\xff\": {\"files\": {}}}}", false},
      {"[]", false},
      {"", false},
      // Nested objects: the root and its folders count, two levels per folder.
      {nested(100), true},
      {nested(101), false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 80));
    EXPECT_EQ(ArchiveIndex::Parse(c.json, kHeaderSize, kFileLength).has_value(), c.parses);
  }

  // The lenient forms answer as the plain ones.
  const ArchiveIndex lenient = MakeIndex(
      "{\"files\": {/* the only file */ \"a.txt\": {\"size\": 3, \"offset\": \"\\x30\"}}}");
  ArchiveFileEntry entry;
  ASSERT_TRUE(lenient.FindEntry("a.txt", &entry, nullptr));
  EXPECT_EQ(entry.offset, kHeaderSize);

  // A repeated key: the last one counts, for look-ups and listings alike.
  const ArchiveIndex repeated = MakeIndex(R"({"files": {
      "a": {"size": 1, "offset": "0"}, "b": {"files": {}}, "a": {"size": 2, "offset": "1"},
      "b": {"size": 4, "offset": "0"}}})");
  ASSERT_TRUE(repeated.FindEntry("a", &entry, nullptr));
  EXPECT_EQ(entry.size, 2u);
  ArchiveStats stats;
  ASSERT_TRUE(repeated.Stat("b", &stats));
  EXPECT_EQ(stats.type, ArchiveEntryType::kFile);
  std::vector<std::string> names;
  ASSERT_TRUE(repeated.ListDirectory("", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace brindlex
