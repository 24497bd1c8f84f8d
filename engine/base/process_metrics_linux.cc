/*
 * Turns the kernel's text in /proc into figures about a process or the machine, and asks the C
 * library for its heap counters. A /proc reading is first loaded into a string, up to a size
 * limit, then handed to a parser in internal. A failure at either step travels up as an empty
 * optional, which the public functions turn into false, 0 or the null time. The parsers open no
 * files, so tests can feed them fixed text. Per-process files are opened relative to the folder
 * descriptor that a ProcessMetrics owns, and only its CPU measure keeps state between calls.
 */
#include "engine/base/process_metrics.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/files.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace base {

namespace {

constexpr size_t kMaxProcFileSize = 64 * 1024;
// Field numbers of /proc/<pid>/stat, counted from 1 as proc(5) does; field 3 is the first after
// the command.
constexpr size_t kUserTimeField = 14;
constexpr size_t kSystemTimeField = 15;
constexpr size_t kStartTimeField = 22;
constexpr size_t kFirstFieldAfterCommand = 3;

// The fields after the command field of a stat line; field N is element N - 3.
std::vector<std::string_view> FieldsAfterCommand(std::string_view stat) {
  // Searching from the end keeps a ')' inside the command from ending it early: in "1 (a) b) S 1"
  // the fields start at S.
  const size_t command_end = stat.rfind(')');
  if (command_end == std::string_view::npos)
    return {};
  // The newline separates too, so it does not stick to the last field. The pieces point into the
  // caller's text, which must outlive them.
  return SplitStringPiece(stat.substr(command_end + 1), " \n", TRIM_WHITESPACE,
                          SPLIT_WANT_NONEMPTY);
}

// Field 22 is element 22 - 3 = 19. A field number below 3 wraps round to a huge index, so it gives
// nothing, just like a field past the end of a short line.
std::optional<uint64_t> StatField(std::string_view stat, size_t field) {
  const std::vector<std::string_view> fields = FieldsAfterCommand(stat);
  const size_t index = field - kFirstFieldAfterCommand;
  uint64_t value = 0;
  if (index >= fields.size() || !StringToUint64(fields[index], &value))
    return std::nullopt;
  return value;
}

// The result is always positive, because callers divide by it; 100 is used when sysconf gives no
// answer.
int64_t ClockTicksPerSecond() {
  const long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? ticks : 100;
}

std::optional<std::string> ReadSmallFile(const char* path) {
  std::string contents;
  if (!ReadFileToStringWithMaxSize(FilePath(path), &contents, kMaxProcFileSize))
    return std::nullopt;
  return contents;
}

}  // namespace

namespace internal {

std::optional<uint64_t> ParseStartTimeTicks(std::string_view stat) {
  return StatField(stat, kStartTimeField);
}

std::optional<uint64_t> ParseCpuTimeTicks(std::string_view stat) {
  const std::optional<uint64_t> user = StatField(stat, kUserTimeField);
  const std::optional<uint64_t> system = StatField(stat, kSystemTimeField);
  if (!user || !system)
    return std::nullopt;
  return *user + *system;
}

// The first line with the key decides. In "MemFree:  1000 kB" the key ends at the colon, the rest
// is trimmed to "1000 kB" and the number ends at the blank; the unit is dropped without any
// conversion. A blank ends a key as well, so "btime 1700000000" is read the same way.
std::optional<uint64_t> FindKeyedNumber(std::string_view text, std::string_view key) {
  for (std::string_view line : SplitStringPiece(text, "\n", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    const size_t separator = line.find_first_of(": \t");
    if (separator == std::string_view::npos || line.substr(0, separator) != key)
      continue;
    std::string_view rest = TrimWhitespaceASCII(line.substr(separator + 1));
    // In "key : 5" the blank ended the key, so the colon is still in front of the value.
    if (!rest.empty() && rest.front() == ':')
      rest = TrimWhitespaceASCII(rest.substr(1));
    const size_t end = rest.find_first_of(" \t");
    uint64_t value = 0;
    // A matching line without a number ends the search; later lines are not tried.
    if (!StringToUint64(rest.substr(0, end), &value))
      return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<uint64_t> ParseBootTime(std::string_view stat) {
  return FindKeyedNumber(stat, "btime");
}

std::optional<IoCounters> ParseIoCounters(std::string_view io) {
  const std::optional<uint64_t> reads = FindKeyedNumber(io, "syscr");
  const std::optional<uint64_t> writes = FindKeyedNumber(io, "syscw");
  const std::optional<uint64_t> read_bytes = FindKeyedNumber(io, "rchar");
  const std::optional<uint64_t> written_bytes = FindKeyedNumber(io, "wchar");
  // All four counters or none, so a caller cannot mistake a missing line for a zero count.
  if (!reads || !writes || !read_bytes || !written_bytes)
    return std::nullopt;
  IoCounters counters;
  counters.read_operation_count = *reads;
  counters.write_operation_count = *writes;
  counters.read_transfer_count = *read_bytes;
  counters.write_transfer_count = *written_bytes;
  return counters;
}

std::optional<SystemMemoryInfoKB> ParseMemInfo(std::string_view meminfo) {
  const std::optional<uint64_t> total = FindKeyedNumber(meminfo, "MemTotal");
  const std::optional<uint64_t> free = FindKeyedNumber(meminfo, "MemFree");
  if (!total || !free)
    return std::nullopt;
  SystemMemoryInfoKB info;
  info.total = *total;
  // Only the total and the free memory are required. A missing MemAvailable falls back to MemFree,
  // and missing swap lines read as no swap.
  info.free = FindKeyedNumber(meminfo, "MemAvailable").value_or(*free);
  info.swap_total = FindKeyedNumber(meminfo, "SwapTotal").value_or(0);
  info.swap_free = FindKeyedNumber(meminfo, "SwapFree").value_or(0);
  return info;
}

}  // namespace internal

int GetCurrentProcId() {
  return static_cast<int>(getpid());
}

// static
std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateCurrentProcessMetrics() {
  // The link is resolved when it is opened, so the descriptor stays with the process that opened
  // it, even if a forked child goes on using it.
  const int fd = HANDLE_EINTR(open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0)
    return nullptr;
  return std::unique_ptr<ProcessMetrics>(new ProcessMetrics(fd));
}

std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateProcessMetrics(int pid) {
  if (pid <= 0)
    return nullptr;
  const std::string folder = "/proc/" + std::to_string(pid);
  const int fd = HANDLE_EINTR(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0)
    return nullptr;
  return std::unique_ptr<ProcessMetrics>(new ProcessMetrics(fd));
}

// Takes ownership of the descriptor, which the destructor closes.
ProcessMetrics::ProcessMetrics(int proc_dir_fd) : proc_dir_fd_(proc_dir_fd) {}

ProcessMetrics::~ProcessMetrics() {
  IGNORE_EINTR(close(proc_dir_fd_));
}

std::optional<std::string> ProcessMetrics::ReadProcFile(std::string_view name) const {
  // The copy into a std::string supplies the terminating zero that openat needs and a string_view
  // need not have.
  const int fd =
      HANDLE_EINTR(openat(proc_dir_fd_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd < 0)
    return std::nullopt;
  std::string contents;
  char buffer[4096];
  bool ok = true;
  while (contents.size() < kMaxProcFileSize) {
    const ssize_t count = HANDLE_EINTR(read(fd, buffer, sizeof(buffer)));
    // An error differs from the end of the file: it discards what was gathered so far, but only
    // after the descriptor is closed below.
    if (count < 0)
      ok = false;
    if (count <= 0)
      break;
    contents.append(buffer, static_cast<size_t>(count));
  }
  IGNORE_EINTR(close(fd));
  if (!ok)
    return std::nullopt;
  return contents;
}

Time ProcessMetrics::GetCreationTime() const {
  const std::optional<std::string> stat = ReadProcFile("stat");
  const std::optional<std::string> system_stat = ReadSmallFile("/proc/stat");
  if (!stat || !system_stat)
    return Time();
  const std::optional<uint64_t> start_ticks = internal::ParseStartTimeTicks(*stat);
  const std::optional<uint64_t> boot_time = internal::ParseBootTime(*system_stat);
  if (!start_ticks || !boot_time)
    return Time();
  const int64_t ticks_per_second = ClockTicksPerSecond();
  // The start is counted in ticks after boot: with a boot time of 1700000000, 4242 ticks at 100
  // per second give 1700000042.42.
  const double seconds = static_cast<double>(*boot_time) +
                         static_cast<double>(*start_ticks) / static_cast<double>(ticks_per_second);
  return Time::FromSecondsSinceUnixEpoch(seconds);
}

bool ProcessMetrics::GetIOCounters(IoCounters* counters) const {
  const std::optional<std::string> io = ReadProcFile("io");
  if (!io)
    return false;
  const std::optional<IoCounters> parsed = internal::ParseIoCounters(*io);
  if (!parsed)
    return false;
  *counters = *parsed;
  return true;
}

// Divides the CPU time gained since the last successful reading by the wall time that passed: 12
// ticks at 100 per second are 120 ms, and over 480 ms that makes 25. The result is not capped at
// 100, since several processors can be busy at once.
double ProcessMetrics::GetPlatformIndependentCPUUsage() {
  const std::optional<std::string> stat = ReadProcFile("stat");
  if (!stat)
    return 0;
  const std::optional<uint64_t> cpu_ticks = internal::ParseCpuTimeTicks(*stat);
  if (!cpu_ticks)
    return 0;
  const int64_t ticks_per_second = ClockTicksPerSecond();
  const TimeDelta cpu_time =
      TimeDelta::FromMicroseconds(static_cast<int64_t>(*cpu_ticks) * 1000000 / ticks_per_second);
  const Time now = Time::Now();

  TimeDelta previous_cpu;
  Time previous_wall = last_wall_time_;
  if (last_cpu_time_) {
    previous_cpu = *last_cpu_time_;
  } else {
    previous_wall = GetCreationTime();
  }
  // Stored before the checks below, so a first call that finds no start time still leaves a
  // baseline for the next one. The early returns above leave the old baseline in place.
  last_cpu_time_ = cpu_time;
  last_wall_time_ = now;
  if (previous_wall.is_null())
    return 0;
  const double wall_ms = (now - previous_wall).InMillisecondsF();
  // The wall clock can be set back between two calls, and two calls can fall on the same instant.
  if (wall_ms <= 0)
    return 0;
  return 100.0 * (cpu_time - previous_cpu).InMillisecondsF() / wall_ms;
}

bool GetSystemMemoryInfo(SystemMemoryInfoKB* info) {
  const std::optional<std::string> meminfo = ReadSmallFile("/proc/meminfo");
  if (!meminfo)
    return false;
  const std::optional<SystemMemoryInfoKB> parsed = internal::ParseMemInfo(*meminfo);
  if (!parsed)
    return false;
  *info = *parsed;
  return true;
}

AllocatorMemoryUsage GetAllocatorMemoryUsage() {
  const struct mallinfo2 info = mallinfo2();
  AllocatorMemoryUsage usage;
  // Blocks mapped on their own (hblkhd) are counted outside the arenas, so they are added to both
  // sums.
  usage.allocated_bytes = info.uordblks + info.hblkhd;
  usage.total_bytes = info.arena + info.hblkhd;
  return usage;
}

}  // namespace base
