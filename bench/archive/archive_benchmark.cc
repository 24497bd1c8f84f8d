// Application archive benchmark: reading every file of a 5,000-file tree through its archive
// against reading the same tree from the disk, in the same run, and parsing a 50,000-entry index.
//
//   out/<dir>/bench/archive/archive_benchmark [--benchmark_filter=...]
//
// Both trees are made once per run in a temporary folder and read warm (the page cache holds
// them after the first iteration), so the comparison is of the code paths, not of the device.
// Printed after the usual table: the archive's time per tree divided by the plain tree's (the
// target is 1.0 or less: reading through the archive at least as fast as from the tree).
// BM_ParseLargeIndex is all that an application packed with 50,000 files waits for before its
// first line runs: the target is 10 ms or less.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/string_number_conversions.h"
#include "src/archive/archive_path.h"
#include "src/archive/archive_reader.h"
#include "src/archive/archive_writer.h"

namespace {

constexpr int kTreeFolders = 50;
constexpr int kFilesPerFolder = 100;
constexpr int kIndexFolders = 500;
constexpr int kIndexFilesPerFolder = 100;

// Sizes between 256 bytes and 8 KiB, the range of an application's scripts and small assets,
// from a fixed sequence so that every run reads the same bytes.
size_t FileSize(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return 256 + (*state >> 8) % (8 * 1024 - 256);
}

// The 5,000-file tree on disk and packed, and the 50,000-entry archive, made on first use.
class Fixture {
 public:
  // Destroyed at exit, which removes the trees.
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }

  const std::vector<base::FilePath>& tree_files() const { return tree_files_; }
  const std::vector<base::FilePath>& archive_files() const { return archive_files_; }
  const base::FilePath& large_index_archive() const { return large_index_archive_; }
  int64_t tree_bytes() const { return tree_bytes_; }

 private:
  Fixture() {
    CHECK(temp_dir_.CreateUniqueTempDir());
    const base::FilePath tree = temp_dir_.GetPath().Append("tree");
    const base::FilePath archive = temp_dir_.GetPath().Append("tree.vesk");
    brindlex::ArchiveWriter writer;
    uint32_t state = 1;
    for (int folder = 0; folder < kTreeFolders; ++folder) {
      const std::string folder_name = "module" + base::NumberToString(folder);
      CHECK(base::CreateDirectory(tree.Append(folder_name)));
      for (int file = 0; file < kFilesPerFolder; ++file) {
        const std::string inner = folder_name + "/file" + base::NumberToString(file) + ".js";
        const std::string contents(FileSize(&state), static_cast<char>('a' + file % 26));
        CHECK(base::WriteFile(tree.Append(inner), contents));
        CHECK(writer.AddFileFromDisk(inner, tree.Append(inner)));
        tree_files_.push_back(tree.Append(inner));
        archive_files_.push_back(archive.Append(inner));
        tree_bytes_ += static_cast<int64_t>(contents.size());
      }
    }
    std::string error;
    CHECK(writer.WriteToFile(archive, &error)) << error;

    brindlex::ArchiveWriter large;
    for (int folder = 0; folder < kIndexFolders; ++folder) {
      for (int file = 0; file < kIndexFilesPerFolder; ++file) {
        CHECK(large.AddFile(
            "dir" + base::NumberToString(folder) + "/entry" + base::NumberToString(file) + ".js",
            "x"));
      }
    }
    large_index_archive_ = temp_dir_.GetPath().Append("large-index.vesk");
    CHECK(large.WriteToFile(large_index_archive_, &error)) << error;
  }

  base::ScopedTempDir temp_dir_;
  std::vector<base::FilePath> tree_files_;
  std::vector<base::FilePath> archive_files_;
  base::FilePath large_index_archive_;
  int64_t tree_bytes_ = 0;
};

void ReadEvery(benchmark::State& state,
               const std::vector<base::FilePath>& files,
               bool (*read)(const base::FilePath&, std::string*)) {
  std::string contents;
  for (auto _ : state) {
    for (const base::FilePath& file : files) {
      if (!read(file, &contents)) {
        state.SkipWithError("a read failed");
        return;
      }
      benchmark::DoNotOptimize(contents.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
  state.SetBytesProcessed(state.iterations() * Fixture::Get().tree_bytes());
}

void BM_ReadTreeFromDisk(benchmark::State& state) {
  ReadEvery(state, Fixture::Get().tree_files(), &base::ReadFileToString);
}

void BM_ReadTreeFromArchive(benchmark::State& state) {
  ReadEvery(state, Fixture::Get().archive_files(), &brindlex::ReadFileMaybeInArchive);
}

// Opening and parsing, as the reader cache does once per archive and process.
void BM_ParseLargeIndex(benchmark::State& state) {
  const base::FilePath& archive = Fixture::Get().large_index_archive();
  for (auto _ : state) {
    brindlex::ArchiveReader reader(archive);
    if (!reader.ArchiveParseHeader()) {
      state.SkipWithError("the parse failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kIndexFolders * kIndexFilesPerFolder);
}

BENCHMARK(BM_ReadTreeFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTreeFromArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLargeIndex)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  brindlex::bench::RatioReporter reporter("ratio to the plain tree in the same run",
                                          {{"reading 5,000 files through the archive",
                                            "BM_ReadTreeFromArchive", "BM_ReadTreeFromDisk"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
