// The runtime's crash-reporter client: the object the crash-reporting kit asks for the product,
// the dump location, the extra annotations and which child processes report, and the upload
// settings that the crash-reporting module stores for the process.
//
// There is one client per process, made on first use and never destroyed. CrashClientInit()
// installs it as the kit's client and applies the dump-directory override: a non-empty
// kCrashDumpsDirectoryVariable becomes the answer of path key kPathKeyCrashDumps.
//
// Threading: CrashClientGet() is safe on any thread. The setters and getters run on the thread
// that runs the application's script (the crash-reporting module calls them); the kit calls the
// CrashReporterClient methods on the thread that reports.
#ifndef SRC_STARTUP_CRASH_REPORTER_CLIENT_H_
#define SRC_STARTUP_CRASH_REPORTER_CLIENT_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/crash/crash_kit.h"

namespace brindlex {

// The product word that reports carry, and the process type of the plain script runtime.
inline constexpr std::string_view kCrashProductName = "Brindlex";
inline constexpr std::string_view kNodeCrashProcessType = "node";
// The keys of the product and version in the client's annotations.
inline constexpr std::string_view kProductAnnotation = "prod";
inline constexpr std::string_view kVersionAnnotation = "ver";
// The variable that moves the crash-dumps directory.
inline constexpr std::string_view kCrashDumpsDirectoryVariable = "BRINDLEX_CRASHDUMP_DIR";
// The runtime path provider's key of the crash-dumps directory.
inline constexpr int kPathKeyCrashDumps = 11004;

class CrashKeyClientState final : public crash_kit::CrashReporterClient {
 public:
  using Extras = std::map<std::string, std::string>;

  CrashKeyClientState();
  CrashKeyClientState(const CrashKeyClientState&) = delete;
  CrashKeyClientState& operator=(const CrashKeyClientState&) = delete;
  ~CrashKeyClientState() override;

  const std::string& upload_text() const { return upload_text_; }
  void set_upload_text(std::string text) { upload_text_ = std::move(text); }
  uint8_t first_flag() const { return first_flag_; }
  void set_first_flag(uint8_t value) { first_flag_ = value; }
  uint8_t second_flag() const { return second_flag_; }
  void set_second_flag(uint8_t value) { second_flag_ = value; }
  uint8_t third_flag() const { return third_flag_; }
  void set_third_flag(uint8_t value) { third_flag_ = value; }
  const Extras& extras() const { return extras_; }
  // Replaces the extras by a copy of `extras`, unless it is this object's own map.
  void SetExtras(const Extras& extras);

  // crash_kit::CrashReporterClient:
  void GetProductInfo(const base::FilePath& executable_path,
                      std::u16string* product_name,
                      std::u16string* version) override;
  bool GetDumpLocation(base::FilePath* path) override;
  void GetAnnotations(std::map<std::string, std::string>* annotations) override;
  bool ReportsProcessType(std::string_view process_type) override;

 private:
  std::string upload_text_;
  uint8_t first_flag_ = 0;
  uint8_t second_flag_ = 0;
  uint8_t third_flag_ = 0;
  Extras extras_;
};

// The process's client, made on the first call. Any thread.
CrashKeyClientState* CrashClientGet();
// Installs the client as the kit's, then applies the dump-directory override.
void CrashClientInit();

void CrashClientSetText(std::string text);
void CrashClientSetFirstFlag(uint8_t value);
void CrashClientSetSecondFlag(uint8_t value);
void CrashClientSetNumber(uint8_t value);
void CrashClientSetExtras(const std::map<std::string, std::string>& extras);
uint8_t CrashClientGetFirstFlag();
bool CrashClientGetFirstFlagNegated();
uint8_t CrashClientGetSecondFlag();
uint8_t CrashClientGetThirdFlag();
std::string CrashClientGetText();

// The client's answers, as the kit gets them.
void CrashClientProductInfo(const base::FilePath& executable_path,
                            std::u16string* product_name,
                            std::u16string* version);
// The crash-dumps directory (path key kPathKeyCrashDumps); false, `path` untouched, when the key
// does not resolve.
bool CrashClientDumpLocation(base::FilePath* path);
// The extras, then "prod" and "ver" (which overwrite extras of those names).
void CrashClientAnnotations(std::map<std::string, std::string>* annotations);
// True for the renderer, GPU, utility, and the engine's auxiliary process types, and for "node";
// false otherwise, the main process's empty type included.
bool CrashClientReportsProcessType(std::string_view process_type);

}  // namespace brindlex

#endif  // SRC_STARTUP_CRASH_REPORTER_CLIENT_H_
