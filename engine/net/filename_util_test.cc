#include "engine/net/filename_util.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(GenerateFileNameTest, SourcesInOrderOfPreference) {
  struct Case {
    const char* url;
    const char* disposition;
    const char* suggested;
    const char* mime_type;
    const char* expected;
  };
  const Case kCases[] = {
      {"https://h/a/report.pdf?x=1#f", "", "", "", "report.pdf"},
      {"https://h/a/report.pdf", "attachment; filename=\"q 1.csv\"", "s.txt", "", "q 1.csv"},
      {"https://h/a/report.pdf", "attachment; filename=plain.txt; size=3", "", "", "plain.txt"},
      {"https://h/", "attachment; filename*=UTF-8''%E2%82%AC%20rates.txt; filename=\"x.txt\"", "",
       "", "\xE2\x82\xAC rates.txt"},
      {"https://h/a/report.pdf", "", "suggested.doc", "", "suggested.doc"},
      {"https://h/a/b%20c.txt", "", "", "", "b c.txt"},
      {"https://h/", "", "", "", "download"},
      {"https://h/", "", "", "image/png", "download.png"},
      {"https://h/data", "", "", "application/json; charset=utf-8", "data.json"},
      {"https://h/notes", "", "", "text/plain", "notes.txt"},
      // Nothing a response says can leave the folder or name a special file.
      {"https://h/", "attachment; filename=\"../../etc/passwd\"", "", "", "passwd"},
      {"https://h/", "attachment; filename=\"..\\\\..\\\\boot.ini\"", "", "", "boot.ini"},
      {"https://h/", "attachment; filename*=UTF-8''..%2F..%2F.bashrc", "", "", "bashrc"},
      {"https://h/", "attachment; filename=\"..\"", "..", "", "download"},
      {"https://h/", "attachment; filename=\"a<b>c:d|e?.txt\"", "", "", "a_b_c_d_e_.txt"},
      {"https://h/", "attachment; filename=\"nul%00byte.txt\"", "", "", "nul_byte.txt"},
      {"https://h/x/", "attachment; filename=\" . \"", "", "", "download"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.url) + " | " + test_case.disposition);
    EXPECT_EQ(GenerateFileName(test_case.url, test_case.disposition, "", test_case.suggested,
                               test_case.mime_type, "download")
                  .value(),
              test_case.expected);
  }
}

TEST(ParseContentDispositionTest, ReadsTheTypeAndTheDecodedName) {
  const struct {
    const char* header;
    bool is_attachment;
    const char* file_name;
  } kCases[] = {
      {"attachment; filename=\"a b.txt\"", true, "a b.txt"},
      {"  Attachment ;filename=plain.txt", true, "plain.txt"},
      {"inline; filename*=UTF-8''caf%C3%A9.txt; filename=\"cafe.txt\"", false, "caf\xC3\xA9.txt"},
      {"attachment", true, ""},
      {"attachments; filename=x", false, "x"},
      {"", false, ""},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.header);
    const ContentDisposition disposition = ParseContentDisposition(test_case.header, "");
    EXPECT_EQ(disposition.is_attachment, test_case.is_attachment);
    EXPECT_EQ(disposition.file_name, test_case.file_name);
  }
}

}  // namespace
}  // namespace net
