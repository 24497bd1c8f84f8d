#include "engine/base/platform_thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace base {
namespace {

// Linux keeps 15 bytes of a thread name and refuses longer ones outright.
constexpr size_t kMaxSystemThreadNameLength = 15;

thread_local std::string t_thread_name;

}  // namespace

// static
void PlatformThread::SetName(std::string_view name) {
  t_thread_name.assign(name);
  std::string system_name(name.substr(0, std::min(name.size(), kMaxSystemThreadNameLength)));
  // Failure only loses the name in debuggers; nothing depends on it.
  pthread_setname_np(pthread_self(), system_name.c_str());
}

// static
const std::string& PlatformThread::GetName() {
  return t_thread_name;
}

// static
int64_t PlatformThread::CurrentId() {
  return static_cast<int64_t>(syscall(SYS_gettid));
}

}  // namespace base
