// Replaces the public suffix list (registry_controlled_domain.h) for the life of the object:
// the list that `list_text` holds, in the list file's format; an empty text stands for a machine
// without the list file. Made and destroyed on the test's main thread, before and after any
// request that reads the list.
#ifndef ENGINE_NET_TESTING_PUBLIC_SUFFIX_LIST_TESTING_H_
#define ENGINE_NET_TESTING_PUBLIC_SUFFIX_LIST_TESTING_H_

#include <string_view>

#include "engine/net/registry_controlled_domain.h"

namespace net {

class ScopedPublicSuffixListForTesting {
 public:
  explicit ScopedPublicSuffixListForTesting(std::string_view list_text)
      : list_(PublicSuffixList::Parse(list_text)), previous_(PublicSuffixList::list_for_testing_) {
    PublicSuffixList::list_for_testing_ = &list_;
  }
  ScopedPublicSuffixListForTesting(const ScopedPublicSuffixListForTesting&) = delete;
  ScopedPublicSuffixListForTesting& operator=(const ScopedPublicSuffixListForTesting&) = delete;
  ~ScopedPublicSuffixListForTesting() { PublicSuffixList::list_for_testing_ = previous_; }

 private:
  const PublicSuffixList list_;
  const PublicSuffixList* const previous_;
};

}  // namespace net

#endif  // ENGINE_NET_TESTING_PUBLIC_SUFFIX_LIST_TESTING_H_
