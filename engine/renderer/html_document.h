// The engine's node tree of a document, and the HTML parser that makes it: gumbo's HTML5
// parsing (the same tree a browser builds, with its error recovery), turned into the engine's
// nodes (document, elements, text, comments, attributes).
//
// Bad input has a defined outcome: bytes that are not UTF-8 become U+FFFD (after a declared
// single-byte charset, "iso-8859-1" / "windows-1252" / "us-ascii", is decoded as Latin-1), and
// elements nested deeper than kMaxNodeDepth are not made: what they held goes to the element at
// that depth instead, in order.
//
// Threading: values; any thread.
#ifndef ENGINE_RENDERER_HTML_DOCUMENT_H_
#define ENGINE_RENDERER_HTML_DOCUMENT_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renderer {

inline constexpr int kMaxNodeDepth = 512;

struct DomNode {
  enum class Type { kDocument, kElement, kText, kComment, kDoctype };

  Type type = Type::kElement;
  // Elements: the lower-case tag name ("div", "svg:rect" for foreign elements keeps its own
  // case). Doctype: its name.
  std::string name;
  // Text and comments.
  std::string text;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<DomNode>> children;

  // The attribute's value, or null.
  const std::string* GetAttribute(std::string_view attribute) const;
  // The concatenated text of every text node below this one.
  std::string TextContent() const;
  // Depth of the deepest node below this one (0 for a leaf).
  int Height() const;
};

// Bytes in `charset` (empty: UTF-8) as valid UTF-8.
std::string DecodeToUtf8(std::string_view bytes, std::string_view charset);

// A whole document.
std::unique_ptr<DomNode> ParseHtmlDocument(std::string_view utf8);
// The nodes of `utf8` parsed as the contents of a <`context_tag`> element (innerHTML).
std::vector<std::unique_ptr<DomNode>> ParseHtmlFragment(std::string_view utf8,
                                                        std::string_view context_tag);

// A document that shows `text` as preformatted text (text/plain, and what has no markup).
std::unique_ptr<DomNode> MakePlainTextDocument(std::string_view utf8);

}  // namespace renderer

#endif  // ENGINE_RENDERER_HTML_DOCUMENT_H_
