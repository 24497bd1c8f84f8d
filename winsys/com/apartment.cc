/*
 * Keeps the calling thread's apartment kind and its number of open entries in two thread-local
 * variables, which change together: the kind is kNone exactly while the count is zero.
 */
#include "winsys/com/apartment.h"

namespace winsys {

namespace {

thread_local Apartment t_apartment = Apartment::kNone;
thread_local int t_entries = 0;

}  // namespace

HRESULT CoInitializeEx(void* reserved, COINIT flags) {
  const Apartment wanted =
      (flags & COINIT_APARTMENTTHREADED) ? Apartment::kSingleThreaded : Apartment::kMultiThreaded;
  if (t_entries > 0 && t_apartment != wanted)
    return RPC_E_CHANGED_MODE;
  const bool first = t_entries == 0;
  t_apartment = wanted;
  ++t_entries;
  return first ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // An unmatched call does nothing, so the count cannot go negative.
  if (t_entries == 0)
    return;
  if (--t_entries == 0)
    t_apartment = Apartment::kNone;
}

Apartment CurrentApartment() {
  return t_apartment;
}

}  // namespace winsys
