#include "engine/renderer/html_document.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>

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

std::unique_ptr<DomNode> ParseHtmlDocument(std::string_view utf8) {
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

std::vector<std::unique_ptr<DomNode>> ParseHtmlFragment(std::string_view utf8,
                                                        std::string_view context_tag,
                                                        std::string_view context_namespace) {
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
