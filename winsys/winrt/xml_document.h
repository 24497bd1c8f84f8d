// The Windows runtime's XML document (the class kXmlDocumentClassName: IXmlDocument with
// IXmlDocumentIO), on libxml2. Toasts are XML documents of this kind: the system's templates
// filled through the document's own factory methods, or an application's text loaded whole.
//
// Answers:
// - ActivateXmlDocument: a new empty document for kXmlDocumentClassName; REGDB_E_CLASSNOTREG for
//   any other name.
// - LoadXml: replaces the content with the parsed text; kXmlParseError (and the content as it
//   was) for text that is not well-formed XML. No external entity, DTD or network resource is
//   ever read, and entities are not expanded: the text is data, never a way to reach files.
// - Texts given to CreateTextNode, CreateAttribute's value and SetAttribute are data: GetXml
//   escapes them ("<" as "&lt;", "&" as "&amp;", '"' as "&quot;" inside attributes), so no text
//   can add elements or attributes to the document.
// - Nodes (XmlNode) belong to their document and are valid while it lives. A node made and never
//   appended is freed with the document. AppendChild takes an element, a text or (for an
//   attribute parent) a text; E_INVALIDARG for null nodes or nodes of another document.
//
// Threading: one thread at a time per document.
#ifndef WINSYS_WINRT_XML_DOCUMENT_H_
#define WINSYS_WINRT_XML_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/winrt/hstring.h"

namespace winsys {

inline constexpr std::u16string_view kXmlDocumentClassName = u"Windows.Data.Xml.Dom.XmlDocument";
static_assert(kXmlDocumentClassName.size() == 32);

// The parser's answer to text that is not well-formed (the system's "invalid XML" result).
inline constexpr HRESULT kXmlParseError = static_cast<HRESULT>(0xC00CE584);

class XmlDocument;

// IXmlNode: an element, an attribute or a text of one document; null when default-made.
class XmlNode {
 public:
  XmlNode() = default;
  bool is_null() const { return node_ == nullptr; }

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;
};

class XmlDocument {
 public:
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;
  ~XmlDocument();

  // A copy of the whole document (the system's templates hand out fresh copies).
  std::unique_ptr<XmlDocument> Clone() const;

  HRESULT LoadXml(std::u16string_view xml);
  // The root element; a null node for an empty document.
  HRESULT GetDocumentElement(XmlNode* element);
  // GetElementsByTagName(name).Item(index): S_OK with a null node past the end.
  HRESULT GetElementByTagName(std::u16string_view name, uint32_t index, XmlNode* element);
  HRESULT CreateElement(std::u16string_view name, XmlNode* element);
  HRESULT CreateTextNode(std::u16string_view text, XmlNode* node);
  HRESULT AppendChild(XmlNode parent, XmlNode child);
  // The element's attribute node of that name; a null node when it has none.
  HRESULT GetAttributeNode(XmlNode element, std::u16string_view name, XmlNode* attribute);
  HRESULT SetAttribute(XmlNode element, std::u16string_view name, std::u16string_view value);
  // The document serialised (without an XML declaration).
  HRESULT GetXml(std::u16string* xml) const;

 private:
  friend HRESULT ActivateXmlDocument(HSTRING class_id, std::unique_ptr<XmlDocument>* document);
  XmlDocument();
  bool Owns(XmlNode node) const;
  void* Track(void* node);

  void* document_ = nullptr;
  // Nodes made here, freed with the document when nothing took them.
  std::vector<void*> made_;
};

// RoActivateInstance of the XML document class.
HRESULT ActivateXmlDocument(HSTRING class_id, std::unique_ptr<XmlDocument>* document);

}  // namespace winsys

#endif  // WINSYS_WINRT_XML_DOCUMENT_H_
