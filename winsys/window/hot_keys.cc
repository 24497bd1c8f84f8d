/*
 * Keeps one table of claimed key combinations: this process's registrations in a vector and other
 * programs' claims in a set, both under one lock. Registering and claiming test both collections
 * before adding, so a combination has at most one holder. A press searches only the registrations
 * and posts WM_HOTKEY to the holder once the lock is released.
 */
#include "winsys/window/hot_keys.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "winsys/testing/hot_keys_testing.h"

namespace winsys {
namespace {

// MOD_NOREPEAT says how presses repeat; it takes no part in which combination is meant.
constexpr UINT kCombinationModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

using Combination = std::pair<UINT, UINT>;

// The form in which combinations are compared. MOD_CONTROL | MOD_NOREPEAT (0x4002) and plain
// MOD_CONTROL (0x0002) both reduce to 0x0002, so with the same key they conflict.
Combination CombinationOf(UINT modifiers, UINT virtual_key) {
  return {modifiers & kCombinationModifiers, virtual_key};
}

struct HotKeys {
  std::mutex lock;
  // Holds the modifiers as the caller gave them, so every comparison has to go through
  // CombinationOf; the set below holds reduced combinations already.
  std::vector<testing::HotKeyRegistration> registrations;
  std::set<Combination> other_programs;
};

HotKeys& State() {
  static auto* state = new HotKeys;
  return *state;
}

// Under the lock.
bool IsTaken(const HotKeys& state, Combination combination) {
  return state.other_programs.contains(combination) ||
         std::any_of(state.registrations.begin(), state.registrations.end(),
                     [&](const testing::HotKeyRegistration& registration) {
                       return CombinationOf(registration.modifiers, registration.virtual_key) ==
                              combination;
                     });
}

}  // namespace

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtual_key) {
  if (!IsWindow(hwnd))
    return false;
  HotKeys& state = State();
  std::lock_guard guard(state.lock);
  // An id has to be unique only within its window: two windows may both use id 1, for different
  // combinations.
  const bool id_used = std::any_of(
      state.registrations.begin(), state.registrations.end(),
      [&](const testing::HotKeyRegistration& r) { return r.hwnd == hwnd && r.id == id; });
  if (id_used || IsTaken(state, CombinationOf(modifiers, virtual_key)))
    return false;
  state.registrations.push_back({hwnd, id, modifiers, virtual_key});
  return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
  HotKeys& state = State();
  std::lock_guard guard(state.lock);
  auto found = std::find_if(
      state.registrations.begin(), state.registrations.end(),
      [&](const testing::HotKeyRegistration& r) { return r.hwnd == hwnd && r.id == id; });
  if (found == state.registrations.end())
    return false;
  // At most one entry can match, because RegisterHotKey refuses an id its window already uses.
  // Erasing keeps the others in the order they were made.
  state.registrations.erase(found);
  return true;
}

namespace testing {

bool ClaimHotKeyForAnotherProgram(UINT modifiers, UINT virtual_key) {
  HotKeys& state = State();
  std::lock_guard guard(state.lock);
  const Combination combination = CombinationOf(modifiers, virtual_key);
  if (IsTaken(state, combination))
    return false;
  state.other_programs.insert(combination);
  return true;
}

void ReleaseHotKeyOfAnotherProgram(UINT modifiers, UINT virtual_key) {
  HotKeys& state = State();
  std::lock_guard guard(state.lock);
  // Does nothing when no other program holds the combination; a registration of this process is
  // left alone.
  state.other_programs.erase(CombinationOf(modifiers, virtual_key));
}

bool PressHotKey(UINT modifiers, UINT virtual_key) {
  HotKeyRegistration target;
  {
    HotKeys& state = State();
    std::lock_guard guard(state.lock);
    const Combination combination = CombinationOf(modifiers, virtual_key);
    auto found = std::find_if(state.registrations.begin(), state.registrations.end(),
                              [&](const HotKeyRegistration& r) {
                                return CombinationOf(r.modifiers, r.virtual_key) == combination;
                              });
    if (found == state.registrations.end())
      return false;
    // Copied because another thread may unregister the key, or grow the vector, as soon as the
    // lock is released.
    target = *found;
  }
  // The low word carries the modifiers without MOD_NOREPEAT and the high word the key: MOD_ALT |
  // MOD_SHIFT (5) with key 0x41 gives 0x00410005. The result is also false when the post itself
  // fails.
  return PostMessage(target.hwnd, WM_HOTKEY, static_cast<WPARAM>(target.id),
                     MAKELPARAM(static_cast<int>(target.modifiers & kCombinationModifiers),
                                static_cast<int>(target.virtual_key)));
}

std::vector<HotKeyRegistration> RegisteredHotKeys() {
  HotKeys& state = State();
  std::lock_guard guard(state.lock);
  return state.registrations;
}

}  // namespace testing
}  // namespace winsys
