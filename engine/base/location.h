// Where a task or callback was created, for logs and traces. Cheap to copy.
#ifndef ENGINE_BASE_LOCATION_H_
#define ENGINE_BASE_LOCATION_H_

#include <source_location>
#include <string>

namespace base {

class Location {
 public:
  constexpr Location() = default;
  static Location Current(const std::source_location& here = std::source_location::current()) {
    return Location(here.function_name(), here.file_name(), static_cast<int>(here.line()));
  }

  const char* function_name() const { return function_name_; }
  const char* file_name() const { return file_name_; }
  int line_number() const { return line_number_; }
  // "file.cc:12", or "unknown" for a default-constructed location.
  std::string ToString() const;

 private:
  constexpr Location(const char* function_name, const char* file_name, int line_number)
      : function_name_(function_name), file_name_(file_name), line_number_(line_number) {}

  const char* function_name_ = nullptr;
  const char* file_name_ = nullptr;
  int line_number_ = -1;
};

}  // namespace base

#define FROM_HERE ::base::Location::Current()

#endif  // ENGINE_BASE_LOCATION_H_
