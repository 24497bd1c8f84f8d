/*
 * Tests the kit from the outside: annotations that register and leave, the choice of which
 * processes report, and dumps written on request. The fixture's fake client gives fixed answers,
 * and a test turns dumping on by setting its dump location. The kit's state belongs to the whole
 * process, so a test installs the client, starts the kit, checks, and leaves the reset to
 * TearDown(). The dump test reads its file back as JSON and so covers the path from annotation to
 * disk.
 */
#include "engine/crash/crash_kit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "engine/crash/testing/crash_kit_test_api.h"

namespace crash_kit {
namespace {

// A client with fixed answers.
class FakeClient : public CrashReporterClient {
 public:
  void GetProductInfo(const base::FilePath&,
                      std::u16string* name,
                      std::u16string* version) override {
    *name = u"Product";
    *version = u"1.2.3";
  }
  // An empty dump_location, the default, stands for a client with nowhere to write; a test has to
  // set it before it can expect a dump.
  bool GetDumpLocation(base::FilePath* path) override {
    if (dump_location.empty())
      return false;
    *path = dump_location;
    return true;
  }
  void GetAnnotations(std::map<std::string, std::string>* annotations) override {
    (*annotations)["extra"] = "value";
  }
  bool ReportsProcessType(std::string_view type) override { return type == "renderer"; }

  base::FilePath dump_location;
};

class CrashKitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }
  // Runs while client_ still exists, so the kit lets go of its pointer before the fixture's
  // members are destroyed.
  void TearDown() override { testing::ResetCrashKitForTesting(); }

  base::ScopedTempDir temp_dir_;
  FakeClient client_;
};

TEST_F(CrashKitTest, AnnotationsKeepTheirCapacityAndLeaveTheListWhenDestroyed) {
  {
    StringAnnotation<4> short_key("kit_test_short");
    // Registered but without a value reads as an empty text; nullopt is kept for a name that is
    // not in the list.
    EXPECT_EQ(testing::RegisteredAnnotationValue("kit_test_short"), "");
    // Six characters into a capacity of four: the first four stay and the rest is cut, without an
    // error.
    short_key.Set("abcdef");
    EXPECT_EQ(short_key.value(), "abcd");
    EXPECT_EQ(testing::RegisteredAnnotationValue("kit_test_short"), "abcd");
    // Setting an empty text counts as having no value, the same end state as Clear() below.
    short_key.Set("");
    EXPECT_FALSE(short_key.is_set());
    short_key.Set("xy");
    short_key.Clear();
    EXPECT_FALSE(short_key.is_set());
  }
  // The block above has ended, so the destructor has taken the annotation out of the list.
  EXPECT_EQ(testing::RegisteredAnnotationValue("kit_test_short"), std::nullopt);
}

TEST_F(CrashKitTest, OnlyAnnotationsWithValuesAreReported) {
  StringAnnotation<8> set("kit_test_set");
  StringAnnotation<8> unset("kit_test_unset");
  set.Set("on");
  bool saw_set = false;
  // The list is shared by the process and may hold annotations of other code, so the loop looks
  // for its own two names instead of checking a count.
  for (const auto& [name, value] : AnnotationsWithValues()) {
    EXPECT_NE(name, "kit_test_unset");
    if (name == "kit_test_set") {
      saw_set = true;
      EXPECT_EQ(value, "on");
    }
  }
  EXPECT_TRUE(saw_set);
}

TEST_F(CrashKitTest, WhoReports) {
  // The rows show that no client means no reporting, that the initial client reports whatever its
  // type, and that another process reports only if the client accepts its type.
  struct Case {
    bool install_client;
    bool initial_client;
    const char* type;
    bool reports;
  } cases[] = {
      {true, true, "", true},
      {true, false, "renderer", true},
      {true, false, "gpu-process", false},
      {true, false, "", false},
      {false, true, "", false},
      {false, false, "renderer", false},
  };
  for (const Case& c : cases) {
    // Without this a row would inherit the client and the start of the row before it, and the rows
    // without a client would prove nothing.
    testing::ResetCrashKitForTesting();
    EXPECT_FALSE(CrashKitIsReporting());
    if (c.install_client)
      SetCrashReporterClient(&client_);
    CrashKitSetUpProcess();
    CrashKitStartClient(c.initial_client, c.type);
    EXPECT_EQ(CrashKitIsReporting(), c.reports) << c.type << " initial " << c.initial_client;
    // The type is kept even in the rows that do not report.
    EXPECT_EQ(CrashKitProcessType(), c.type);
  }
}

TEST_F(CrashKitTest, DumpOnRequestWritesAnnotationsAndTheClientsAnswers) {
  client_.dump_location = temp_dir_.GetPath().Append("dumps");
  SetCrashReporterClient(&client_);
  CrashKitStartClient(/*initial_client=*/false, "renderer");
  StringAnnotation<16> key("kit_test_dump");
  key.Set("in the dump");

  const std::optional<base::FilePath> first = CrashKitDumpWithoutCrash();
  // A second dump straight after the first must get a name of its own and not replace it.
  const std::optional<base::FilePath> second = CrashKitDumpWithoutCrash();
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->DirName(), client_.dump_location);

  std::string json;
  ASSERT_TRUE(base::ReadFileToString(*first, &json));
  const std::optional<base::Value::Dict> report = base::JSONReader::ReadDict(json);
  ASSERT_TRUE(report) << json;
  EXPECT_EQ(*report->FindString(kReportProductKey), "Product");
  EXPECT_EQ(*report->FindString(kReportVersionKey), "1.2.3");
  EXPECT_EQ(*report->FindString(kReportProcessTypeKey), "renderer");
  ASSERT_TRUE(report->FindDict(kReportAnnotationsKey));
  EXPECT_EQ(*report->FindDict(kReportAnnotationsKey)->FindString("kit_test_dump"), "in the dump");
  ASSERT_TRUE(report->FindDict(kReportExtrasKey));
  EXPECT_EQ(*report->FindDict(kReportExtrasKey)->FindString("extra"), "value");
}

TEST_F(CrashKitTest, NoDumpWithoutReportingOrALocation) {
  // Not started.
  EXPECT_FALSE(CrashKitDumpWithoutCrash());
  // A type that does not report.
  client_.dump_location = temp_dir_.GetPath();
  SetCrashReporterClient(&client_);
  CrashKitStartClient(false, "gpu-process");
  EXPECT_FALSE(CrashKitDumpWithoutCrash());
  // Reporting, but nowhere to write.
  client_.dump_location.clear();
  // The client installed above stays in place; only its location has become empty, so
  // GetDumpLocation() now returns false.
  CrashKitStartClient(true, "");
  EXPECT_FALSE(CrashKitDumpWithoutCrash());
  // This folder was the dump location during the gpu-process attempt, so its being empty shows
  // that the refused dump left no file.
  EXPECT_TRUE(base::IsDirectoryEmpty(temp_dir_.GetPath()));
}

}  // namespace
}  // namespace crash_kit
