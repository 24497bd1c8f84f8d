/*
 * Turns a CrashReport into pretty-printed JSON and writes it to a folder, and picks the executable
 * file mappings out of the text of a maps file. WriteCrashReport() makes the folder, has
 * CrashReportToJson() build the whole text in memory, and then writes it in one atomic step. The
 * crash part is added only when the report carries a CrashState. ModulesFromMaps() stands apart
 * from the writer: its result is meant for CrashState::modules. The functions share no state, so
 * calls need no order.
 */
#include "engine/crash/crash_report.h"

#include <chrono>

#include "engine/base/files.h"
#include "engine/base/json_writer.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"
#include "engine/base/values.h"

namespace crash_kit {

namespace {

// Lower-case hexadecimal without leading zeros: 0xdeadbeef00 gives "0xdeadbeef00" and 0 gives
// "0x0".
std::string AddressText(uint64_t address) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x";
  bool leading = true;
  // Walks the sixteen 4-bit digits from the highest (shift 60) to the lowest (shift 0).
  for (int shift = 60; shift >= 0; shift -= 4) {
    const unsigned digit = (address >> shift) & 0xf;
    // The last digit is written even when it is zero; otherwise address 0 would come out as a bare
    // "0x".
    if (leading && digit == 0 && shift != 0)
      continue;
    leading = false;
    text.push_back(kDigits[digit]);
  }
  return text;
}

// Two digits for each byte, zeros included, so the text is exactly twice as long as the input and
// byte n starts at position 2n.
std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // char may be signed: without the cast a byte such as 0xab would be negative, and the shift
    // below would give a negative index into kDigits.
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0xf]);
  }
  return text;
}

base::Value::Dict StackToDict(const CrashState& crash) {
  base::Value::Dict stack;
  stack.Set(kReportStackStartKey, AddressText(crash.stack_start));
  // Counts the raw bytes, not the hex digits: four bytes give size 4 and a text of eight
  // characters.
  stack.Set(kReportStackSizeKey, static_cast<int>(crash.stack_bytes.size()));
  stack.Set(kReportStackBytesKey, HexBytes(crash.stack_bytes));
  return stack;
}

base::Value::List ModulesToList(const std::vector<CrashModule>& modules) {
  base::Value::List list;
  for (const CrashModule& module : modules) {
    base::Value::Dict entry;
    entry.Set(kReportModulePathKey, module.path);
    entry.Set(kReportModuleStartKey, AddressText(module.start));
    entry.Set(kReportModuleEndKey, AddressText(module.end));
    entry.Set(kReportModuleOffsetKey, AddressText(module.offset));
    list.Append(base::Value(std::move(entry)));
  }
  return list;
}

void AddCrashState(const CrashState& crash, base::Value::Dict* report) {
  report->Set(kReportSignalKey, crash.signal_number);
  report->Set(kReportSignalCodeKey, crash.signal_code);
  report->Set(kReportFaultAddressKey, AddressText(crash.fault_address));
  report->Set(kReportThreadIdKey, static_cast<int>(crash.thread_id));
  base::Value::Dict registers;
  for (const auto& [name, value] : crash.registers)
    registers.Set(name, AddressText(value));
  report->Set(kReportRegistersKey, std::move(registers));
  report->Set(kReportStackKey, StackToDict(crash));
  report->Set(kReportModulesKey, ModulesToList(crash.modules));
}

// A template because the annotations are a vector of pairs and the extras a map; both yield name
// and value when iterated.
template <typename Entries>
base::Value::Dict TextsToDict(const Entries& entries) {
  base::Value::Dict dict;
  for (const auto& [name, value] : entries)
    dict.Set(name, value);
  return dict;
}

// "start-end perms offset dev inode path" of one maps line.
std::optional<CrashModule> ModuleFromMapsLine(std::string_view line) {
  const std::vector<std::string_view> fields =
      base::SplitStringPiece(line, " ", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  // Six fields are needed, which drops anonymous mappings; the third permission letter must be x;
  // and the slash drops names such as [vdso]. The size checks come first because the later tests
  // index into the fields.
  if (fields.size() < 6 || fields[1].size() < 3 || fields[1][2] != 'x' || fields[5].front() != '/')
    return std::nullopt;
  const size_t dash = fields[0].find('-');
  CrashModule module;
  // A line can have the right shape and still fail here: "zz-yy r-xp 0 0 0 /bad" passes the field
  // test, but its addresses are not hexadecimal.
  if (dash == std::string_view::npos ||
      !base::HexStringToUInt64(fields[0].substr(0, dash), &module.start) ||
      !base::HexStringToUInt64(fields[0].substr(dash + 1), &module.end) ||
      !base::HexStringToUInt64(fields[2], &module.offset)) {
    return std::nullopt;
  }
  // A path may hold spaces: it is the rest of the line from its first slash, which no field
  // before it has.
  module.path = std::string(line.substr(line.find('/')));
  return module;
}

}  // namespace

std::string CrashReportToJson(const CrashReport& report) {
  base::Value::Dict dict;
  dict.Set(kReportProductKey, report.product);
  dict.Set(kReportVersionKey, report.version);
  dict.Set(kReportProcessTypeKey, report.process_type);
  dict.Set(kReportPidKey, static_cast<int>(report.pid));
  dict.Set(kReportTimeKey, static_cast<double>(report.time_ms));
  dict.Set(kReportAnnotationsKey, TextsToDict(report.annotations));
  dict.Set(kReportExtrasKey, TextsToDict(report.extras));
  // Without a crash the keys are left out altogether, not written as zeros, so a reader can tell
  // the two kinds of report by the presence of "signal".
  if (report.crash)
    AddCrashState(*report.crash, &dict);
  std::string json;
  base::JSONWriter::WriteWithOptions(base::Value(std::move(dict)),
                                     base::JSONWriter::OPTIONS_PRETTY_PRINT, &json);
  return json;
}

std::optional<base::FilePath> WriteCrashReport(const CrashReport& report,
                                               const base::FilePath& directory,
                                               std::string_view file_name) {
  // An empty directory is refused before anything is created.
  if (directory.empty() || !base::CreateDirectory(directory))
    return std::nullopt;
  const base::FilePath file = directory.Append(file_name);
  if (!base::WriteFileAtomically(file, CrashReportToJson(report)))
    return std::nullopt;
  return file;
}

std::vector<CrashModule> ModulesFromMaps(std::string_view maps) {
  std::vector<CrashModule> modules;
  // Trimming and dropping empty pieces means that the newline at the end of the text yields no
  // extra line.
  for (std::string_view line :
       base::SplitStringPiece(maps, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (std::optional<CrashModule> module = ModuleFromMapsLine(line))
      modules.push_back(std::move(*module));
  }
  return modules;
}

// Uses the wall clock because the value has to be a date; it can jump when the system time is set,
// so it is not fit for measuring durations.
int64_t CrashReportTimeNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace crash_kit
