// What the platform tells about the running executable: the product name and the version of its
// version information.
//
// The executable of this platform carries no version resource, so the model answers what one
// would hold: the product name is the executable's file name without its extension (a renamed
// executable shows its new name), the version is the version the build gave the executable.
//
// Threading: any thread.
#ifndef WINSYS_PROCESS_MODULE_INFO_H_
#define WINSYS_PROCESS_MODULE_INFO_H_

#include <string>

namespace winsys {

// The product name of the running executable's version information; empty when the executable's
// path cannot be read.
std::string ExecutableProductName();

// The product name and the version that the running executable's version information holds.
std::string ExecutableNameText();
std::string ExecutableVersionText();

}  // namespace winsys

#endif  // WINSYS_PROCESS_MODULE_INFO_H_
