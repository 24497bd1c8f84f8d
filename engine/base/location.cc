/*
 * Joins file name and line into text, testing for a null name.
 */
#include "engine/base/location.h"

namespace base {

std::string Location::ToString() const {
  if (!file_name_)
    return "unknown";
  return std::string(file_name_) + ":" + std::to_string(line_number_);
}

}  // namespace base
