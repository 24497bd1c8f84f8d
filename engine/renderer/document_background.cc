/*
 * Works out the colour a page is drawn on from its markup alone. DocumentBackgroundColor asks
 * ElementColor about the root and then its body, and ElementColor prefers the inline style, read
 * through InlineBackgroundColor, to the bgcolor attribute. The text helpers pass views into the
 * style string they are given, so a result holds only while that string does.
 */
#include "engine/renderer/document_background.h"

#include <string>

#include "engine/content/css_color_parser.h"

namespace renderer {

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f";
  const size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos)
    return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// Cuts a trailing priority, with spaces around the word allowed: "red ! Important" gives "red".
// Any other text after the last '!' leaves the value whole.
std::string_view WithoutImportant(std::string_view value) {
  const size_t bang = value.rfind('!');
  if (bang != std::string_view::npos &&
      EqualsIgnoringAsciiCase(Trim(value.substr(bang + 1)), "important"))
    return Trim(value.substr(0, bang));
  return value;
}

// The element's colour when it sets one that shows (alpha above 0).
std::optional<uint32_t> ElementColor(const NodeTree& tree, int element, bool bgcolor_applies) {
  uint32_t argb = 0;
  if (const std::string* style = tree.GetAttribute(element, "style")) {
    if (std::optional<std::string_view> value = InlineBackgroundColor(*style);
        value && content::ParseCssColor(*value, &argb)) {
      // A parsed colour ends the search even when its alpha is 0, so bgcolor does not show in
      // place of a hidden inline colour; only a value that fails to parse falls through.
      return (argb >> 24) ? std::optional<uint32_t>(argb) : std::nullopt;
    }
  }
  if (!bgcolor_applies)
    return std::nullopt;
  const std::string* bgcolor = tree.GetAttribute(element, "bgcolor");
  if (bgcolor && content::ParseCssColor(*bgcolor, &argb) && (argb >> 24))
    return argb;
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> InlineBackgroundColor(std::string_view style) {
  std::optional<std::string_view> found;
  while (!style.empty()) {
    const size_t end = style.find(';');
    const std::string_view declaration = style.substr(0, end);
    // The last declaration may have no ';': npos + 1 would wrap to 0 and the loop would read the
    // same text forever.
    style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
      continue;
    if (EqualsIgnoringAsciiCase(Trim(declaration.substr(0, colon)), "background-color"))
      found = WithoutImportant(Trim(declaration.substr(colon + 1)));
  }
  return found;
}

uint32_t DocumentBackgroundColor(const NodeTree& tree, uint32_t base_argb) {
  for (const int root : tree.children(NodeTree::kDocumentId)) {
    if (tree.type(root) != NodeTree::kElementNode)
      continue;
    if (std::optional<uint32_t> color = ElementColor(tree, root, /*bgcolor_applies=*/false))
      return *color;
    for (const int child : tree.children(root)) {
      if (tree.name(child) != "body")
        continue;
      if (std::optional<uint32_t> color = ElementColor(tree, child, /*bgcolor_applies=*/true))
        return *color;
      break;
    }
    // Only the document's first element child is the root; nodes before it, such as a doctype,
    // were skipped above.
    break;
  }
  return base_argb;
}

}  // namespace renderer
