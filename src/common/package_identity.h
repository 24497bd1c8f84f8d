// Whether the process runs from an installed application package (a store installation), which
// changes where the platform keeps the application's data and what the process object reports.
//
// Asked of the platform once per process, on the first call; the answer holds for the process's
// life. A package whose full name does not fit the query's 64-unit buffer counts as none.
//
// Threading: any thread.
#ifndef SRC_COMMON_PACKAGE_IDENTITY_H_
#define SRC_COMMON_PACKAGE_IDENTITY_H_

namespace brindlex {

bool HasPackageIdentity();

}  // namespace brindlex

#endif  // SRC_COMMON_PACKAGE_IDENTITY_H_
