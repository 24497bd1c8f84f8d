#include "winsys/com/apartment.h"

namespace winsys {

namespace {

thread_local Apartment t_apartment = Apartment::kNone;
thread_local int t_entries = 0;

}  // namespace

HRESULT CoInitializeEx(void* reserved, COINIT flags) {
  const Apartment wanted =
      (flags & kCoinitApartmentThreaded) ? Apartment::kSingleThreaded : Apartment::kMultiThreaded;
  if (t_entries > 0 && t_apartment != wanted)
    return kRpcEChangedMode;
  const bool first = t_entries == 0;
  t_apartment = wanted;
  ++t_entries;
  return first ? kSOk : kSFalse;
}

void CoUninitialize() {
  if (t_entries == 0)
    return;
  if (--t_entries == 0)
    t_apartment = Apartment::kNone;
}

Apartment CurrentApartment() {
  return t_apartment;
}

}  // namespace winsys
