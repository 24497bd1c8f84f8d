/*
 * Checks each decision about a download's target separately: ids, precedence, folders, generated
 * paths, answers and the save dialog's settings. The folder tests use real temporary directories
 * and steer the path service, and the last test fills a test registry. Both the path service and
 * the registry outlive a single test, so what a test changes there has to be undone for the ones
 * that follow.
 */
#include "src/browser/download_target.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/embedder_paths.h"
#include "winsys/registry/registry.h"
#include "winsys/testing/registry_testing.h"

namespace brindlex {
namespace {

// Compares with the first id drawn instead of a fixed number, because the counter belongs to the
// process and other tests may have advanced it.
TEST(DownloadTargetTest, IdsAreConsecutiveAboveTheInvalidId) {
  const uint32_t first = DownloadNextId();
  EXPECT_GT(first, content::kInvalidDownloadId);
  EXPECT_EQ(DownloadNextId(), first + 1);
  EXPECT_EQ(DownloadNextId(), first + 2);
}

// The first line sets both paths, which is the only case that shows the engine's path beating the
// script's.
TEST(DownloadTargetTest, TheEngineOrTheScriptChoosesFirst) {
  const base::FilePath engine("/e/file"), script("/s/file"), none;
  EXPECT_EQ(DownloadTargetAlreadyChosen(engine, script), engine);
  EXPECT_EQ(DownloadTargetAlreadyChosen(none, script), script);
  EXPECT_EQ(DownloadTargetAlreadyChosen(none, none), std::nullopt);
}

TEST(DownloadTargetTest, TheDefaultDownloadFolderIsTheUsersDownloads) {
  content::RegisterEmbedderPathProvider();
  base::ScopedTempDir downloads;
  ASSERT_TRUE(downloads.CreateUniqueTempDir());
  // Declared after the temporary directory and therefore destroyed before it, so the override
  // never points at a deleted folder.
  base::ScopedPathOverride user_downloads(base::DIR_USER_DOWNLOADS, downloads.GetPath());
  // With the cache off, the lookups below have to see the override and not an answer remembered
  // from an earlier test.
  base::PathService::DisableCache();
  base::FilePath answer;
  ASSERT_TRUE(base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &answer));
  EXPECT_EQ(answer, downloads.GetPath());
  EXPECT_EQ(DownloadFallbackDirectory(), downloads.GetPath());
}

// With the default folder unavailable, DownloadFallbackDirectory() has to take its second branch,
// and the folder it returns must already exist on disk.
TEST(DownloadTargetTest, WithoutADownloadsFolderTheFallbackIsStillAbsolute) {
  base::PathService::ResetForTesting();  // No provider answers the default download folder.
  const base::FilePath fallback = DownloadFallbackDirectory();
  EXPECT_TRUE(fallback.IsAbsolute()) << fallback.value();
  EXPECT_TRUE(base::DirectoryExists(fallback));
  base::PathService::ResetForTesting();
}

TEST(DownloadTargetTest, GeneratedPathsTakeThePreferredFolderWhenItExists) {
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  // Only the path is built here; neither folder exists yet. The order of the checks below matters,
  // because the first call creates the fallback folder and the preferred one is made later on.
  const base::FilePath preferred = root.GetPath().Append("preferred");
  const base::FilePath fallback = root.GetPath().Append("fallback");
  // With the other hints empty, the name can come only from the last part of the URL.
  const DownloadNameHints hints{"https://example.com/files/report.pdf", "", "", ""};

  // Missing preferred folder: the fallback, made on the way.
  EXPECT_EQ(DownloadPathGenerate(hints, preferred, fallback), fallback.Append("report.pdf"));
  EXPECT_TRUE(base::DirectoryExists(fallback));
  // No preferred folder at all: the same.
  EXPECT_EQ(DownloadPathGenerate(hints, base::FilePath(), fallback), fallback.Append("report.pdf"));
  // From here on the same hints lead to the preferred folder; its existence is all that changed.
  ASSERT_TRUE(base::CreateDirectory(preferred));
  EXPECT_EQ(DownloadPathGenerate(hints, preferred, fallback), preferred.Append("report.pdf"));
  // This URL has no last part to name the file after, so the default name is used.
  const DownloadNameHints unnamed{"https://example.com/", "", "", ""};
  EXPECT_EQ(DownloadPathGenerate(unnamed, preferred, fallback), preferred.Append("download"));
}

TEST(DownloadTargetTest, Answers) {
  const base::FilePath chosen("/home/u/Downloads/r.pdf");
  // The 2 is there only to be found again in the answer: the status is passed through unchanged.
  content::DownloadTargetInfo direct = DownloadTargetAnswerFor(chosen, 2);
  EXPECT_EQ(direct.target_path, chosen);
  EXPECT_EQ(direct.intermediate_path, chosen);
  // Neither this field nor the danger type is set by DownloadTargetAnswerFor(); these checks pin
  // the engine's defaults it relies on.
  EXPECT_EQ(direct.disposition, content::DownloadTargetInfo::kDispositionOverwrite);
  EXPECT_EQ(direct.danger_type, content::DownloadTargetInfo::kDangerNotDangerous);
  EXPECT_EQ(direct.insecure_download_status, 2);
  EXPECT_EQ(direct.interrupt_reason, content::DownloadInterruptReason::kNone);

  // The second row cancels although a path is present and must still give an empty target. The
  // third is not cancelled but has no path, which counts as the user's cancellation too.
  const struct {
    bool canceled;
    base::FilePath path;
    base::FilePath expected_target;
    content::DownloadInterruptReason expected_reason;
  } kCases[] = {
      {false, chosen, chosen, content::DownloadInterruptReason::kNone},
      {true, chosen, base::FilePath(), content::DownloadInterruptReason::kUserCanceled},
      {false, base::FilePath(), base::FilePath(), content::DownloadInterruptReason::kUserCanceled},
  };
  for (const auto& test_case : kCases) {
    content::DownloadTargetInfo answer =
        DownloadTargetAnswerFromDialog(test_case.canceled, test_case.path, 0);
    EXPECT_EQ(answer.target_path, test_case.expected_target);
    EXPECT_EQ(answer.interrupt_reason, test_case.expected_reason);
  }
}

// The expected labels are the generic ones, so this test relies on a registry that describes
// neither "pdf" nor "gz".
TEST(DownloadTargetTest, SaveDialogSettings) {
  struct Case {
    const char* title;
    const char* default_path;
    bool own_filters;
    const char* expected_title;
    const char* expected_path;
    std::vector<FileDialogFilter> expected_filters;
  };
  const std::vector<FileDialogFilter> kOwn = {{"Mine", {"x"}}};
  // Row one fills both gaps and takes "pdf" from the generated path. Row two keeps the caller's
  // texts and uses only the last extension, "gz" and not "tar.gz". README has no extension and so
  // gets no filters, not even the one for all files. In the last row the caller's own filters stop
  // any from being added.
  const Case kCases[] = {
      {"", "", false, "https://h/r.pdf", "/d/r.pdf", {{"PDF File", {"pdf"}}, {"All Files", {"*"}}}},
      {"Save it",
       "/chosen/a.tar.gz",
       false,
       "Save it",
       "/chosen/a.tar.gz",
       {{"GZ File", {"gz"}}, {"All Files", {"*"}}}},
      {"", "/chosen/README", false, "https://h/r.pdf", "/chosen/README", {}},
      {"", "", true, "https://h/r.pdf", "/d/r.pdf", kOwn},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.default_path);
    FileDialogSettings settings;
    settings.title = test_case.title;
    settings.default_path = base::FilePath(test_case.default_path);
    // Left empty for the other rows, since a single existing filter is enough to keep the
    // completion from adding its own.
    if (test_case.own_filters)
      settings.filters = kOwn;
    DownloadSaveDialogComplete("https://h/r.pdf", base::FilePath("/d/r.pdf"), &settings);
    EXPECT_EQ(settings.title, test_case.expected_title);
    EXPECT_EQ(settings.default_path.value(), test_case.expected_path);
    EXPECT_EQ(settings.filters, test_case.expected_filters);
  }
}

// The classes say what an extension's file type is called; without them (or for a name that
// would reach below the extension's key) the filter keeps the generic description.
TEST(DownloadTargetTest, ExtensionFiltersTakeTheRegistrysFileTypeDescription) {
  // Starts from a clean registry, so that "pdf" has no description and falls back to the generic
  // label.
  winsys::testing::ResetRegistry();
  // ASSERT_EQ needs a function returning void, which the lambda is; a failure there leaves the
  // lambda, not the whole test.
  auto set_default_text = [](std::u16string_view path, std::u16string_view text) {
    winsys::HKEY key = nullptr;
    // Written below the current user's Software\Classes, which Windows merges into the classes
    // root that the tested code reads.
    ASSERT_EQ(winsys::RegCreateKeyExW(winsys::HKEY_CURRENT_USER, path, winsys::KEY_WRITE, &key),
              winsys::ERROR_SUCCESS);
    const std::vector<uint8_t> data = winsys::RegStringData(text);
    EXPECT_EQ(winsys::RegSetValueExW(key, u"", winsys::REG_SZ, data.data(),
                                     static_cast<winsys::DWORD>(data.size())),
              winsys::ERROR_SUCCESS);
    winsys::RegCloseKey(key);
  };
  set_default_text(u"Software\\Classes\\.vdoc", u"Brindlex.Document");
  set_default_text(u"Software\\Classes\\Brindlex.Document", u"Brindlex document");
  // Names a type that has no key of its own, so the second lookup finds nothing and the label
  // becomes "TYPELESS File".
  set_default_text(u"Software\\Classes\\.typeless", u"Nobody.Described");
  // A key below ".x" with a described type: if the backslash were let through, "x\y" would be
  // labelled "Brindlex document" instead of "X\Y File".
  set_default_text(u"Software\\Classes\\.x\\y", u"Brindlex.Document");

  // "VDOC" finds the key written as ".vdoc" because registry key names ignore case, yet the
  // filter's pattern must keep the capitals it was given.
  const struct {
    const char* extension;
    const char* description;
  } kCases[] = {
      {"vdoc", "Brindlex document"}, {"VDOC", "Brindlex document"}, {"typeless", "TYPELESS File"},
      {"pdf", "PDF File"},           {"x\\y", "X\\Y File"},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.extension);
    const FileDialogFilter filter = DownloadExtensionFilter(test_case.extension);
    EXPECT_EQ(filter.name, test_case.description);
    EXPECT_EQ(filter.extensions, std::vector<std::string>{test_case.extension});
  }
  // Removes the classes written above, so that no later test finds these descriptions.
  winsys::testing::ResetRegistry();
}

}  // namespace
}  // namespace brindlex
