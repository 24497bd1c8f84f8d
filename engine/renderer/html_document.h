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
#include <vector>

namespace renderer {

inline constexpr int kMaxNodeDepth = 512;

// The namespaces the parser puts elements and attributes in.
inline constexpr char kHtmlNamespace[] = "http://www.w3.org/1999/xhtml";
inline constexpr char kSvgNamespace[] = "http://www.w3.org/2000/svg";
inline constexpr char kMathMLNamespace[] = "http://www.w3.org/1998/Math/MathML";
inline constexpr char kXLinkNamespace[] = "http://www.w3.org/1999/xlink";
inline constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
inline constexpr char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";

// An attribute of an element. Most have no namespace and no prefix; the parser gives the
// foreign ones it adjusts ("xlink:href" on an <svg> element) theirs.
struct Attribute {
  // The local name.
  std::string name;
  std::string value;
  // Empty for none.
  std::string namespace_uri;
  std::string prefix;

  // "prefix:name", or the name alone.
  std::string QualifiedName() const { return prefix.empty() ? name : prefix + ":" + name; }
};

struct DomNode {
  enum class Type { kDocument, kElement, kText, kComment, kDoctype };

  Type type = Type::kElement;
  // Elements: the local name (lower-case for HTML; the adjusted case of SVG names such as
  // "foreignObject"). Doctype: its name.
  std::string name;
  // Elements: the namespace (kHtmlNamespace for HTML elements).
  std::string namespace_uri = kHtmlNamespace;
  // Text and comments; a doctype's public identifier.
  std::string text;
  // A doctype's system identifier.
  std::string system_id;
  std::vector<Attribute> attributes;
  // An HTML <template>'s children are its contents, which the DOM keeps apart from it.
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
// The nodes of `utf8` parsed as the contents of a <`context_tag`> element of
// `context_namespace` (innerHTML).
std::vector<std::unique_ptr<DomNode>> ParseHtmlFragment(
    std::string_view utf8,
    std::string_view context_tag,
    std::string_view context_namespace = kHtmlNamespace);

// A document that shows `text` as preformatted text (text/plain, and what has no markup).
std::unique_ptr<DomNode> MakePlainTextDocument(std::string_view utf8);

}  // namespace renderer

#endif  // ENGINE_RENDERER_HTML_DOCUMENT_H_
