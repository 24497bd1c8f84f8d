// COM apartments: each thread that uses COM objects first enters an apartment, a single-threaded
// one (the thread runs its objects' calls, and the modal loops of dialogs) or the multi-threaded
// one.
//
// Answers:
// - CoInitializeEx: S_OK for the thread's first entry; S_FALSE for a further entry into the same
//   kind (each entry is counted and needs its CoUninitialize); RPC_E_CHANGED_MODE, and nothing
//   counted, when the thread is in the other kind.
// - CoUninitialize: leaves one entry; the thread has no apartment after the last.
// - Objects that need an apartment (the file dialogs, the shell's file operation, the thumbnail
//   cache) fail to be created with CO_E_NOTINITIALIZED on a thread without one; the dialogs also
//   need a single-threaded one (their creation fails with RPC_E_CHANGED_MODE otherwise).
//
// Test hooks: CurrentApartment() here is also what tests read.
//
// Threading: per thread; each call is about the calling thread.
#ifndef WINSYS_COM_APARTMENT_H_
#define WINSYS_COM_APARTMENT_H_

#include <cstdint>

#include "winsys/com/hresult.h"

namespace winsys {

using COINIT = uint32_t;
inline constexpr COINIT COINIT_MULTITHREADED = 0x0;
inline constexpr COINIT COINIT_APARTMENTTHREADED = 0x2;
inline constexpr COINIT COINIT_DISABLE_OLE1DDE = 0x4;

// The class context of objects made in any server kind (CLSCTX_ALL).
inline constexpr uint32_t CLSCTX_ALL = 0x17;

HRESULT CoInitializeEx(void* reserved, COINIT flags);
void CoUninitialize();

enum class Apartment { kNone, kSingleThreaded, kMultiThreaded };
Apartment CurrentApartment();

// Enters an apartment for its lifetime and leaves it at the end when the entry succeeded.
class ScopedComInitializer {
 public:
  explicit ScopedComInitializer(COINIT flags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
      : result_(CoInitializeEx(nullptr, flags)) {}
  ScopedComInitializer(const ScopedComInitializer&) = delete;
  ScopedComInitializer& operator=(const ScopedComInitializer&) = delete;
  ~ScopedComInitializer() {
    if (winsys::SUCCEEDED(result_))
      CoUninitialize();
  }
  bool Succeeded() const { return winsys::SUCCEEDED(result_); }

 private:
  const HRESULT result_;
};

}  // namespace winsys

#endif  // WINSYS_COM_APARTMENT_H_
