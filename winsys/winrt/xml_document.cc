/*
 * Wraps a libxml2 tree behind opaque pointers, turning UTF-16 arguments into UTF-8 on the way in
 * and back when the document is written out. A handle is a bare node pointer, and mutating calls
 * accept it only if the node's document is the one held here. New nodes start without a parent and
 * are recorded in made_, then AppendChild links them into the tree. Ownership at the end follows
 * the parent pointer: a linked node goes with its tree, an unlinked one has to be freed
 * separately. The root comes only from parsing or cloning, since nothing can be appended to the
 * document itself.
 */
#include "winsys/winrt/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>

#include "engine/base/utf_string_conversions.h"

namespace winsys {

namespace {

xmlDocPtr AsDocument(void* document) {
  return static_cast<xmlDocPtr>(document);
}

xmlNodePtr AsNode(void* node) {
  return static_cast<xmlNodePtr>(node);
}

// The pointer borrows the string's buffer, so a temporary argument lasts only until the end of the
// full expression that uses it.
const xmlChar* AsXmlText(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

xmlDocPtr NewEmptyDocument() {
  return xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

// The n-th element named `name` in document order below `node` (inclusive), counting down `*n`.
xmlNodePtr FindElement(xmlNodePtr node, const std::string& name, uint32_t* n) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE)
      continue;
    // The count is shared by the whole recursion. With index 1 and two matching siblings, the
    // first finds *n at 1 and lowers it to 0, and the second is returned. A match that is counted
    // off still has its children searched, so nested elements of the same name count too.
    if (name == reinterpret_cast<const char*>(node->name)) {
      if (*n == 0)
        return node;
      --*n;
    }
    if (xmlNodePtr found = FindElement(node->children, name, n))
      return found;
  }
  return nullptr;
}

}  // namespace

XmlDocument::XmlDocument() : document_(NewEmptyDocument()) {}

XmlDocument::~XmlDocument() {
  // Every orphan is found before any is freed: freeing one frees the nodes appended to it.
  std::vector<xmlNodePtr> orphans;
  // Must run before xmlFreeDoc, because freeing a node consults its document's string dictionary.
  // Nodes with a parent are skipped, as whatever holds them frees them.
  for (void* node : made_) {
    if (!AsNode(node)->parent)
      orphans.push_back(AsNode(node));
  }
  for (xmlNodePtr orphan : orphans) {
    if (orphan->type == XML_ATTRIBUTE_NODE)
      xmlFreeProp(reinterpret_cast<xmlAttrPtr>(orphan));
    else
      xmlFreeNode(orphan);
  }
  xmlFreeDoc(AsDocument(document_));
}

std::unique_ptr<XmlDocument> XmlDocument::Clone() const {
  std::unique_ptr<XmlDocument> copy(new XmlDocument());
  // The constructor's empty document gives way to the deep copy. made_ isn't copied: unappended
  // nodes stay with the source, and handles into the source fail Owns on the copy.
  xmlFreeDoc(AsDocument(copy->document_));
  copy->document_ = xmlCopyDoc(AsDocument(document_), 1);
  return copy;
}

HRESULT XmlDocument::LoadXml(std::u16string_view xml) {
  // The text is now UTF-8 and the parser is told so explicitly, because an encoding declaration
  // such as "utf-16" inside it no longer describes these bytes.
  const std::string text = base::UTF16ToUTF8(xml);
  // No network, no DTD loading, no entity expansion: an application's text is only data.
  xmlDocPtr parsed = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Failures return before document_ or made_ is touched, which is what keeps the old content
  // intact.
  if (!parsed || !xmlDocGetRootElement(parsed)) {
    if (parsed)
      xmlFreeDoc(parsed);
    return kXmlParseError;
  }
  // Even a harmless "<!DOCTYPE toast><toast/>" is refused here, although it is well-formed.
  if (parsed->intSubset || parsed->extSubset) {
    // A document type could declare entities: the system's toasts never carry one.
    xmlFreeDoc(parsed);
    return kXmlParseError;
  }
  // Nodes made for the old content go with it.
  std::vector<void*> made = std::move(made_);
  made_.clear();
  for (void* node : made) {
    if (!AsNode(node)->parent) {
      if (AsNode(node)->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
      else
        xmlFreeNode(AsNode(node));
    }
  }
  xmlFreeDoc(AsDocument(document_));
  document_ = parsed;
  return S_OK;
}

HRESULT XmlDocument::GetDocumentElement(XmlNode* element) {
  if (!element)
    return E_POINTER;
  *element = XmlNode(xmlDocGetRootElement(AsDocument(document_)));
  return S_OK;
}

HRESULT XmlDocument::GetElementByTagName(std::u16string_view name,
                                         uint32_t index,
                                         XmlNode* element) {
  if (!element)
    return E_POINTER;
  uint32_t n = index;
  *element = XmlNode(
      FindElement(xmlDocGetRootElement(AsDocument(document_)), base::UTF16ToUTF8(name), &n));
  return S_OK;
}

HRESULT XmlDocument::CreateElement(std::u16string_view name, XmlNode* element) {
  if (!element)
    return E_POINTER;
  const std::string text = base::UTF16ToUTF8(name);
  // An NCName has no colon, so "a:b" is refused, as are names with surrounding blanks (the 0
  // disallows them).
  if (text.empty() || xmlValidateNCName(AsXmlText(text), 0) != 0)
    return E_INVALIDARG;
  *element =
      XmlNode(Track(xmlNewDocNode(AsDocument(document_), nullptr, AsXmlText(text), nullptr)));
  return element->is_null() ? E_OUTOFMEMORY : S_OK;
}

HRESULT XmlDocument::CreateTextNode(std::u16string_view text, XmlNode* node) {
  if (!node)
    return E_POINTER;
  const std::string utf8 = base::UTF16ToUTF8(text);
  *node = XmlNode(Track(
      xmlNewDocTextLen(AsDocument(document_), AsXmlText(utf8), static_cast<int>(utf8.size()))));
  return node->is_null() ? E_OUTOFMEMORY : S_OK;
}

HRESULT XmlDocument::AppendChild(XmlNode parent, XmlNode child) {
  // A child that already has a parent is refused, so this call never moves a node. That covers the
  // root too, whose parent is the document.
  if (!Owns(parent) || !Owns(child) || AsNode(child.node_)->parent)
    return E_INVALIDARG;
  xmlNodePtr parent_node = AsNode(parent.node_);
  xmlNodePtr child_node = AsNode(child.node_);
  // Text may go under an element or an attribute, an element only under an element. Filling an
  // attribute means fetching its node with GetAttributeNode and appending a text to it.
  const bool fits =
      child_node->type == XML_TEXT_NODE
          ? parent_node->type == XML_ELEMENT_NODE || parent_node->type == XML_ATTRIBUTE_NODE
          : child_node->type == XML_ELEMENT_NODE && parent_node->type == XML_ELEMENT_NODE;
  if (!fits)
    return E_INVALIDARG;
  xmlNodePtr added = xmlAddChild(parent_node, child_node);
  // Appending "b" after a text "a" leaves one node "ab" and returns that older node. The child's
  // handle is then dead, and its entry must leave made_ or the destructor would read freed memory.
  if (!added)
    return E_FAIL;
  // A text appended beside another text is merged into it, and the child freed.
  if (added != child_node)
    made_.erase(std::remove(made_.begin(), made_.end(), child.node_), made_.end());
  return S_OK;
}

HRESULT XmlDocument::GetAttributeNode(XmlNode element,
                                      std::u16string_view name,
                                      XmlNode* attribute) {
  if (!attribute)
    return E_POINTER;
  if (!Owns(element) || AsNode(element.node_)->type != XML_ELEMENT_NODE)
    return E_INVALIDARG;
  const std::string text = base::UTF16ToUTF8(name);
  *attribute = XmlNode(xmlHasProp(AsNode(element.node_), AsXmlText(text)));
  return S_OK;
}

HRESULT XmlDocument::SetAttribute(XmlNode element,
                                  std::u16string_view name,
                                  std::u16string_view value) {
  if (!Owns(element) || AsNode(element.node_)->type != XML_ELEMENT_NODE)
    return E_INVALIDARG;
  const std::string name_text = base::UTF16ToUTF8(name);
  if (name_text.empty() || xmlValidateNCName(AsXmlText(name_text), 0) != 0)
    return E_INVALIDARG;
  // xmlSetProp takes the value as text (it escapes it when the document is written).
  return xmlSetProp(AsNode(element.node_), AsXmlText(name_text),
                    AsXmlText(base::UTF16ToUTF8(value)))
             ? S_OK
             : E_FAIL;
}

HRESULT XmlDocument::GetXml(std::u16string* xml) const {
  if (!xml)
    return E_POINTER;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer)
    return E_OUTOFMEMORY;
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
  HRESULT result = E_FAIL;
  if (save) {
    const bool saved = xmlSaveDoc(save, AsDocument(document_)) >= 0;
    // Closing comes first in the condition because it flushes the output into the buffer and
    // releases the save context, which must happen even when saving failed.
    if (xmlSaveClose(save) >= 0 && saved) {
      std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                       static_cast<size_t>(xmlBufferLength(buffer)));
      // libxml2 ends the document with a newline, which callers don't get.
      while (!text.empty() && text.back() == '\n')
        text.pop_back();
      *xml = base::UTF8ToUTF16(text);
      result = S_OK;
    }
  }
  xmlBufferFree(buffer);
  return result;
}

// Reads the node itself to find its document, so the handle must still point at a live node.
bool XmlDocument::Owns(XmlNode node) const {
  return !node.is_null() && AsNode(node.node_)->doc == AsDocument(document_);
}

// Null passes through unrecorded, which lets the create methods wrap the result first and test
// is_null() afterwards.
void* XmlDocument::Track(void* node) {
  if (node)
    made_.push_back(node);
  return node;
}

HRESULT ActivateXmlDocument(HSTRING class_id, std::unique_ptr<XmlDocument>* document) {
  uint32_t length = 0;
  const char16_t* name = WindowsGetStringRawBuffer(class_id, &length);
  if (!document)
    return E_POINTER;
  if (std::u16string_view(name, length) != kXmlDocumentClassName)
    return REGDB_E_CLASSNOTREG;
  // The constructor is private and open to this function as a friend, so std::make_unique could
  // not be used here.
  document->reset(new XmlDocument());
  return S_OK;
}

}  // namespace winsys
