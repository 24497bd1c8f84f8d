// Selectors: the text of a selector list parsed once into its complex selectors, and matched
// against the elements of a NodeTree, for querySelector(All), matches(), closest() and the style
// cascade. Lists take every combinator (descendant, child, next and subsequent sibling),
// attribute selectors with each operator and the i and s flags, the logical pseudo-classes
// (:not, :is, :where, :has), the structural ones (nth-child(An+B of S) and its kin), the
// element-state ones the tree can answer (:checked, :disabled, :enabled, :link, :focus …) and
// :scope. Pseudo-elements parse but match no element.
//
// Threading: any; a list is immutable once parsed and may be shared.
#ifndef ENGINE_RENDERER_SELECTOR_H_
#define ENGINE_RENDERER_SELECTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace renderer {

class NodeTree;
struct ComplexSelector;

class SelectorList {
 public:
  // Null when `text` is no valid selector list (the DOM's SyntaxError).
  static std::shared_ptr<const SelectorList> Parse(std::string_view text);
  // As Parse(), from a bounded cache of this thread's recent parses: pages ask for the same
  // few selectors again and again.
  static std::shared_ptr<const SelectorList> ParseCached(std::string_view text);

  explicit SelectorList(std::vector<ComplexSelector> selectors);
  SelectorList(const SelectorList&) = delete;
  SelectorList& operator=(const SelectorList&) = delete;
  ~SelectorList();

  size_t size() const;
  // Complex selector `index` (below size()).
  const ComplexSelector& selector(size_t index) const;
  // The specificity of complex selector `index`, as one number that orders as the triple
  // (ids, classes, types) does.
  uint32_t specificity(size_t index) const;

  // Whether `element` matches any of the list (or the one complex selector `index`). `scope`
  // is the node the selectors are scoped to (:scope): an element, a document (whose document
  // element :scope then is) or 0 for none (:scope then is :root).
  bool Matches(const NodeTree& tree, int element, int scope) const;
  bool MatchesOne(const NodeTree& tree, size_t index, int element, int scope) const;
  // The elements below `root` (not `root` itself) that match, in tree order; the first only
  // when `first_only`.
  std::vector<int> Select(const NodeTree& tree, int root, bool first_only) const;
  // The nearest inclusive ancestor element of `element` that matches, scoped to `element`;
  // 0 when none.
  int Closest(const NodeTree& tree, int element) const;

 private:
  std::vector<ComplexSelector> selectors_;
};

}  // namespace renderer

#endif  // ENGINE_RENDERER_SELECTOR_H_
