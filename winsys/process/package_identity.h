// Whether the process runs with an application package identity (installed from the
// application store).
//
// This platform has no application packages: the model answers false unless a test set an
// answer with SetPackageIdentityForTesting() before the first query.
//
// Threading: any thread; the answer is computed once per process and cached.
#ifndef WINSYS_PROCESS_PACKAGE_IDENTITY_H_
#define WINSYS_PROCESS_PACKAGE_IDENTITY_H_

namespace winsys {

bool HasPackageIdentity();

// For tests: the answer of the next first query; no effect once HasPackageIdentity() answered.
void SetPackageIdentityForTesting(bool has_identity);

}  // namespace winsys

#endif  // WINSYS_PROCESS_PACKAGE_IDENTITY_H_
