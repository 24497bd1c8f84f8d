#include "engine/renderer/html_document.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace renderer {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
  }
}

// The length of the valid UTF-8 sequence at `text[i]`, or 0.
size_t ValidSequenceLength(std::string_view text, size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80)
    return 1;
  size_t length;
  uint32_t minimum;
  uint32_t code_point;
  if ((byte & 0xe0) == 0xc0) {
    length = 2, minimum = 0x80, code_point = byte & 0x1f;
  } else if ((byte & 0xf0) == 0xe0) {
    length = 3, minimum = 0x800, code_point = byte & 0x0f;
  } else if ((byte & 0xf8) == 0xf0) {
    length = 4, minimum = 0x10000, code_point = byte & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xc0) != 0x80)
      return 0;
    code_point = (code_point << 6) | (next & 0x3f);
  }
  if (code_point < minimum || code_point > 0x10ffff ||
      (code_point >= 0xd800 && code_point < 0xe000))
    return 0;
  return length;
}

// Start tags nested past kMaxNodeDepth are dropped from the text before gumbo reads it (their
// end tags with them), so that what they held goes to the element at the cap, as the tree builder
// below does with what gets past. The HTML parser looks through its stack of open elements at
// most start tags: a page of tens of thousands of nested elements would cost it time that grows
// with the square of their number.
//
// The scan follows the markup only as far as nesting needs: tags, their quoted attribute values,
// comments, the raw text of script-like elements. Elements that never hold others (void and
// raw-text ones) are never dropped; an element a start tag of its own name implicitly closes
// (p, li, td, a, …) is closed by it here too, up to the element that bounds that search, so that
// sloppy flat markup is never mistaken for deep nesting.
class NestingCap {
 public:
  explicit NestingCap(std::string_view html) : html_(html) {}

  // The text to parse: `html` itself when nothing is nested past the cap.
  std::string_view Apply() {
    while (at_ < html_.size()) {
      const size_t open = html_.find('<', at_);
      if (open == std::string_view::npos)
        break;
      at_ = open;
      ReadMarkup();
    }
    if (!rewritten_)
      return html_;
    kept_.append(html_.substr(copied_));
    return kept_;
  }

 private:
  static bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  }
  static bool IsOneOf(std::string_view name, const std::vector<std::string_view>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  static bool IsVoid(std::string_view name) {
    return IsOneOf(
        name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
               "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
  }
  // Elements whose content is text up to their own end tag.
  static bool IsRawText(std::string_view name) {
    return IsOneOf(
        name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"});
  }
  // What a start tag implicitly closes: the nearest open element of `closes` and all above it,
  // when one is open above the nearest of `bounds` (the elements that end the parser's search).
  struct ImpliedEnd {
    std::vector<std::string_view> closes;
    std::vector<std::string_view> bounds;
  };
  // The elements that end most of the parser's searches, and `more`.
  static std::vector<std::string_view> Scope(std::vector<std::string_view> more = {}) {
    more.insert(more.end(), {"html", "table", "td", "th", "caption", "template", "object", "applet",
                             "marquee", "svg", "math"});
    return more;
  }
  static const ImpliedEnd* ImpliedEndOf(std::string_view name) {
    static const ImpliedEnd kParagraph{{"p"}, Scope({"button"})};
    static const ImpliedEnd kListItem{{"li"}, Scope({"ul", "ol"})};
    static const ImpliedEnd kDefinition{{"dt", "dd"}, Scope({"dl"})};
    static const ImpliedEnd kOption{{"option"}, Scope({"select", "datalist"})};
    static const ImpliedEnd kOptionGroup{{"option", "optgroup"}, Scope({"select"})};
    static const ImpliedEnd kRow{{"tr"}, {"table", "tbody", "thead", "tfoot", "html"}};
    static const ImpliedEnd kCell{{"td", "th"}, {"tr", "table", "html"}};
    static const ImpliedEnd kSection{{"tbody", "thead", "tfoot", "caption", "colgroup"},
                                     {"table", "html"}};
    static const ImpliedEnd kRuby{{"rb", "rt", "rp", "rtc"}, {"ruby", "html"}};
    static const ImpliedEnd kHeading{{"h1", "h2", "h3", "h4", "h5", "h6"}, Scope()};
    static const ImpliedEnd kLink{{"a"}, Scope()};
    static const ImpliedEnd kButton{{"button"}, Scope()};
    static const ImpliedEnd kNoBreak{{"nobr"}, Scope()};
    static const ImpliedEnd kForm{{"form"}, Scope()};
    static const ImpliedEnd kSelect{{"select"}, Scope()};
    static const std::map<std::string_view, const ImpliedEnd*> kByName = {
        {"p", &kParagraph},     {"li", &kListItem},      {"dt", &kDefinition},
        {"dd", &kDefinition},   {"option", &kOption},    {"optgroup", &kOptionGroup},
        {"tr", &kRow},          {"td", &kCell},          {"th", &kCell},
        {"tbody", &kSection},   {"thead", &kSection},    {"tfoot", &kSection},
        {"caption", &kSection}, {"colgroup", &kSection}, {"rb", &kRuby},
        {"rt", &kRuby},         {"rp", &kRuby},          {"rtc", &kRuby},
        {"h1", &kHeading},      {"h2", &kHeading},       {"h3", &kHeading},
        {"h4", &kHeading},      {"h5", &kHeading},       {"h6", &kHeading},
        {"a", &kLink},          {"button", &kButton},    {"nobr", &kNoBreak},
        {"form", &kForm},       {"select", &kSelect},
    };
    const auto found = kByName.find(name);
    return found == kByName.end() ? nullptr : found->second;
  }

  void ReadMarkup() {
    const std::string_view rest = html_.substr(at_);
    if (rest.starts_with("<!--")) {
      const size_t end = html_.find("-->", at_ + 4);
      at_ = end == std::string_view::npos ? html_.size() : end + 3;
    } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
      SkipPast('>');
    } else if (rest.size() > 2 && rest[1] == '/' && IsAsciiAlpha(rest[2])) {
      ReadTag(/*end_tag=*/true);
    } else if (rest.size() > 1 && rest[1] == '/') {
      SkipPast('>');
    } else if (rest.size() > 1 && IsAsciiAlpha(rest[1])) {
      ReadTag(/*end_tag=*/false);
    } else {
      ++at_;
    }
  }

  void SkipPast(char c) {
    const size_t end = html_.find(c, at_ + 1);
    at_ = end == std::string_view::npos ? html_.size() : end + 1;
  }

  // Reads the tag at at_ and moves past it (to the end, for a tag the text ends inside).
  void ReadTag(bool end_tag) {
    const size_t start = at_;
    size_t i = at_ + (end_tag ? 2 : 1);
    std::string name;
    while (i < html_.size() && !IsSpace(html_[i]) && html_[i] != '/' && html_[i] != '>')
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html_[i++]))));
    bool self_closing = false;
    while (i < html_.size() && html_[i] != '>') {
      const char c = html_[i];
      if (c == '"' || c == '\'') {
        const size_t close = html_.find(c, i + 1);
        i = close == std::string_view::npos ? html_.size() : close + 1;
        continue;
      }
      self_closing = c == '/' && i + 1 < html_.size() && html_[i + 1] == '>';
      ++i;
    }
    if (i >= html_.size()) {
      at_ = html_.size();
      return;
    }
    at_ = i + 1;
    if (end_tag)
      EndTag(name, start);
    else
      StartTag(name, start, self_closing);
  }

  void StartTag(const std::string& name, size_t start, bool self_closing) {
    if (name == "plaintext") {
      at_ = html_.size();
      return;
    }
    if (IsRawText(name)) {
      SkipRawText(name);
      return;
    }
    // A self-closing tag is one only in foreign content; in HTML it opens its element.
    if (IsVoid(name) || (self_closing && in_foreign_ > 0))
      return;
    if (const ImpliedEnd* end = ImpliedEndOf(name))
      CloseImplied(*end);
    if (open_.size() >= static_cast<size_t>(kMaxNodeDepth)) {
      ++dropped_[name];
      Drop(start);
      return;
    }
    open_.push_back(name);
    ++open_count_[name];
    if (name == "svg" || name == "math")
      ++in_foreign_;
  }

  void EndTag(const std::string& name, size_t start) {
    if (auto dropped = dropped_.find(name); dropped != dropped_.end() && dropped->second > 0) {
      --dropped->second;
      Drop(start);
      return;
    }
    if (open_count_[name] == 0)
      return;
    for (size_t i = open_.size(); i > 0; --i) {
      if (open_[i - 1] == name) {
        PopTo(i - 1);
        return;
      }
    }
  }

  void CloseImplied(const ImpliedEnd& end) {
    for (size_t i = open_.size(); i > 0; --i) {
      if (IsOneOf(open_[i - 1], end.closes)) {
        PopTo(i - 1);
        return;
      }
      if (IsOneOf(open_[i - 1], end.bounds))
        return;
    }
  }

  void PopTo(size_t size) {
    while (open_.size() > size) {
      if (open_.back() == "svg" || open_.back() == "math")
        --in_foreign_;
      --open_count_[open_.back()];
      open_.pop_back();
    }
  }

  void SkipRawText(const std::string& name) {
    const std::string close = "</" + name;
    for (size_t i = at_; i + close.size() <= html_.size(); ++i) {
      if (html_[i] == '<' && html_[i + 1] == '/' && Lower(html_.substr(i, close.size())) == close) {
        at_ = i;
        return;
      }
    }
    at_ = html_.size();
  }

  // Leaves out the tag from `start` to at_.
  void Drop(size_t start) {
    kept_.append(html_.substr(copied_, start - copied_));
    copied_ = at_;
    rewritten_ = true;
  }

  const std::string_view html_;
  size_t at_ = 0;
  // The elements open at this point of the text, outermost first (kMaxNodeDepth at most).
  std::vector<std::string> open_;
  std::map<std::string, int> open_count_;
  int in_foreign_ = 0;
  // Per name, the start tags dropped whose end tags have not come yet.
  std::map<std::string, int> dropped_;
  std::string kept_;
  size_t copied_ = 0;
  bool rewritten_ = false;
};

class TreeBuilder {
 public:
  // Appends the converted children of `source` to `target` (at `depth`).
  void AppendChildren(const GumboVector& children, DomNode* target, int depth) {
    for (unsigned i = 0; i < children.length; ++i)
      Append(static_cast<const GumboNode*>(children.data[i]), target, depth);
  }

 private:
  void Append(const GumboNode* source, DomNode* target, int depth) {
    switch (source->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        // Text the parser put beside text (foster-parented out of a table, say) is one node, as
        // the HTML parser inserts characters into the text node before them.
        if (!target->children.empty() && target->children.back()->type == DomNode::Type::kText) {
          target->children.back()->text += source->v.text.text;
          return;
        }
        auto text = std::make_unique<DomNode>();
        text->type = DomNode::Type::kText;
        text->text = source->v.text.text;
        target->children.push_back(std::move(text));
        return;
      }
      case GUMBO_NODE_COMMENT: {
        auto comment = std::make_unique<DomNode>();
        comment->type = DomNode::Type::kComment;
        comment->text = source->v.text.text;
        target->children.push_back(std::move(comment));
        return;
      }
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = source->v.element;
        if (depth >= kMaxNodeDepth) {
          // Too deep: the element is not made; what it holds goes to `target`.
          AppendChildren(element.children, target, depth);
          return;
        }
        auto node = std::make_unique<DomNode>();
        node->type = DomNode::Type::kElement;
        node->namespace_uri = NamespaceOf(element.tag_namespace);
        node->name = LocalNameOf(element);
        for (unsigned i = 0; i < element.attributes.length; ++i)
          node->attributes.push_back(
              AttributeOf(*static_cast<const GumboAttribute*>(element.attributes.data[i])));
        DomNode* added = node.get();
        target->children.push_back(std::move(node));
        AppendChildren(element.children, added, depth + 1);
        return;
      }
      case GUMBO_NODE_DOCUMENT:
        AppendChildren(source->v.document.children, target, depth);
        return;
    }
  }

  static const char* NamespaceOf(GumboNamespaceEnum space) {
    switch (space) {
      case GUMBO_NAMESPACE_SVG:
        return kSvgNamespace;
      case GUMBO_NAMESPACE_MATHML:
        return kMathMLNamespace;
      case GUMBO_NAMESPACE_HTML:
        break;
    }
    return kHtmlNamespace;
  }

  // The tokenizer's lower-case name, with the case SVG gives some of its elements back.
  static std::string LocalNameOf(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN && element.tag_namespace != GUMBO_NAMESPACE_SVG)
      return gumbo_normalized_tagname(element.tag);
    GumboStringPiece tag = element.original_tag;
    gumbo_tag_from_original_text(&tag);
    std::string name = tag.length ? Lower(std::string_view(tag.data, tag.length))
                                  : std::string(gumbo_normalized_tagname(element.tag));
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
      const GumboStringPiece lower = {name.data(), name.size()};
      if (const char* adjusted = gumbo_normalize_svg_tagname(&lower))
        return adjusted;
    }
    return name;
  }

  // The parser adjusts the foreign attributes of the xlink, xml and xmlns namespaces to their
  // local names; their prefixes are the ones the HTML standard gives them.
  static Attribute AttributeOf(const GumboAttribute& source) {
    Attribute attribute{source.name, source.value, "", ""};
    switch (source.attr_namespace) {
      case GUMBO_ATTR_NAMESPACE_XLINK:
        attribute.namespace_uri = kXLinkNamespace;
        attribute.prefix = "xlink";
        break;
      case GUMBO_ATTR_NAMESPACE_XML:
        attribute.namespace_uri = kXmlNamespace;
        attribute.prefix = "xml";
        break;
      case GUMBO_ATTR_NAMESPACE_XMLNS:
        attribute.namespace_uri = kXmlnsNamespace;
        if (attribute.name != "xmlns")
          attribute.prefix = "xmlns";
        break;
      case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    return attribute;
  }
};

// How many of the document's first children are comments that the source has before its
// doctype.
size_t CommentsBeforeDoctype(std::string_view source, const GumboVector& children) {
  size_t count = 0;
  size_t from = 0;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type != GUMBO_NODE_COMMENT)
      break;
    const size_t at = child->v.text.start_pos.offset;
    if (at < from || at > source.size() ||
        Lower(source.substr(from, at - from)).find("<!doctype") != std::string::npos) {
      break;
    }
    ++count;
    from = at + child->v.text.original_text.length;
  }
  return count;
}

}  // namespace

const std::string* DomNode::GetAttribute(std::string_view attribute) const {
  for (const Attribute& candidate : attributes) {
    if (candidate.QualifiedName() == attribute)
      return &candidate.value;
  }
  return nullptr;
}

std::string DomNode::TextContent() const {
  if (type == Type::kText)
    return text;
  std::string content;
  for (const auto& child : children) {
    if (child->type == Type::kText || child->type == Type::kElement)
      content += child->TextContent();
  }
  return content;
}

int DomNode::Height() const {
  int height = 0;
  for (const auto& child : children)
    height = std::max(height, child->Height() + 1);
  return height;
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset) {
  const std::string lower = Lower(charset);
  std::string utf8;
  utf8.reserve(bytes.size());
  if (lower == "iso-8859-1" || lower == "latin1" || lower == "windows-1252" ||
      lower == "us-ascii" || lower == "ascii") {
    for (char c : bytes)
      AppendUtf8(static_cast<unsigned char>(c), &utf8);
    return utf8;
  }
  size_t i = 0;
  // A byte-order mark is not text.
  if (bytes.substr(0, 3) == "\xef\xbb\xbf")
    i = 3;
  while (i < bytes.size()) {
    const size_t length = ValidSequenceLength(bytes, i);
    if (length == 0) {
      utf8 += "\xef\xbf\xbd";
      ++i;
      continue;
    }
    utf8.append(bytes.substr(i, length));
    i += length;
  }
  return utf8;
}

std::unique_ptr<DomNode> ParseHtmlDocument(std::string_view text) {
  NestingCap cap(text);
  const std::string_view utf8 = cap.Apply();
  auto document = std::make_unique<DomNode>();
  document->type = DomNode::Type::kDocument;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
  if (output->document->v.document.has_doctype) {
    auto doctype = std::make_unique<DomNode>();
    doctype->type = DomNode::Type::kDoctype;
    doctype->name = output->document->v.document.name;
    doctype->text = output->document->v.document.public_identifier;
    doctype->system_id = output->document->v.document.system_identifier;
    document->children.push_back(std::move(doctype));
  }
  TreeBuilder().AppendChildren(output->document->v.document.children, document.get(), 1);
  if (output->document->v.document.has_doctype) {
    // Gumbo keeps the doctype beside the document's children: it goes after the comments that
    // came before it.
    const size_t before = CommentsBeforeDoctype(utf8, output->document->v.document.children);
    std::rotate(document->children.begin(), document->children.begin() + 1,
                document->children.begin() + 1 + static_cast<std::ptrdiff_t>(before));
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return document;
}

std::vector<std::unique_ptr<DomNode>> ParseHtmlFragment(std::string_view text,
                                                        std::string_view context_tag,
                                                        std::string_view context_namespace) {
  NestingCap cap(text);
  const std::string_view utf8 = cap.Apply();
  GumboOptions options = kGumboDefaultOptions;
  const std::string context(context_tag);
  options.fragment_context = gumbo_tag_enum(context.c_str());
  options.fragment_namespace = context_namespace == kSvgNamespace      ? GUMBO_NAMESPACE_SVG
                               : context_namespace == kMathMLNamespace ? GUMBO_NAMESPACE_MATHML
                                                                       : GUMBO_NAMESPACE_HTML;
  if (options.fragment_context == GUMBO_TAG_UNKNOWN)
    options.fragment_context = options.fragment_namespace == GUMBO_NAMESPACE_SVG ? GUMBO_TAG_SVG
                               : options.fragment_namespace == GUMBO_NAMESPACE_MATHML
                                   ? GUMBO_TAG_MATH
                                   : GUMBO_TAG_DIV;
  GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  DomNode holder;
  TreeBuilder builder;
  // A fragment parses into <html> holding the nodes.
  const GumboVector& top = output->document->v.document.children;
  for (unsigned i = 0; i < top.length; ++i) {
    const auto* node = static_cast<const GumboNode*>(top.data[i]);
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HTML)
      builder.AppendChildren(node->v.element.children, &holder, 1);
  }
  gumbo_destroy_output(&options, output);
  return std::move(holder.children);
}

std::unique_ptr<DomNode> MakePlainTextDocument(std::string_view utf8) {
  auto document = std::make_unique<DomNode>();
  document->type = DomNode::Type::kDocument;
  auto html = std::make_unique<DomNode>();
  html->name = "html";
  auto head = std::make_unique<DomNode>();
  head->name = "head";
  auto body = std::make_unique<DomNode>();
  body->name = "body";
  auto pre = std::make_unique<DomNode>();
  pre->name = "pre";
  auto text = std::make_unique<DomNode>();
  text->type = DomNode::Type::kText;
  text->text = std::string(utf8);
  pre->children.push_back(std::move(text));
  body->children.push_back(std::move(pre));
  html->children.push_back(std::move(head));
  html->children.push_back(std::move(body));
  document->children.push_back(std::move(html));
  return document;
}

}  // namespace renderer
