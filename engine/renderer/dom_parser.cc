/*
 * Gives a script context DOMParser and XMLSerializer, written in script over native tree
 * functions. parseFromString first makes an empty document in the frame's node tree, then
 * ParseDocument or ParseXml fills it by id and the DOM hooks wrap it for the page. When ParseXml
 * answers false the document must still be empty, because the script then inserts a parsererror
 * element as its root. The serializer needs no parsing native: it walks the tree by node id,
 * passing the inherited default namespace and the known prefixes down to each child.
 */
#include "engine/renderer/dom_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/renderer/dom_tree_natives.h"
#include "engine/renderer/html_document.h"
#include "engine/renderer/node_tree.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;
using renderer::NodeTree;

// The script: a function (tree natives, DOM hooks). Its natives are the DOM's tree functions
// (dom_tree_natives.h), parseDocument(document, markup), which parses HTML markup into the
// children of an empty document, and parseXml(document, markup), which parses XML markup so and
// answers whether it was well-formed.
constexpr char kDomParserScript[] = R"JS(
(function (tree, dom) {
'use strict';
const global = globalThis;
const HTML_NS = 'http://www.w3.org/1999/xhtml';
const XML_NS = 'http://www.w3.org/XML/1998/namespace';
const XMLNS_NS = 'http://www.w3.org/2000/xmlns/';
// The namespace of the element a failed XML parse leaves, as the HTML standard names it.
const PARSER_ERROR_NS = 'http://www.mozilla.org/newlayout/xml/parsererror.xml';
const ELEMENT = 1, TEXT = 3, CDATA = 4, PI = 7, COMMENT = 8, DOCUMENT = 9, DOCTYPE = 10, FRAGMENT = 11;
const TYPES = ['text/html', 'text/xml', 'application/xml', 'application/xhtml+xml', 'image/svg+xml'];
const VOID = new Set(['area', 'base', 'basefont', 'bgsound', 'br', 'col', 'embed', 'frame', 'hr', 'img', 'input', 'keygen', 'link', 'meta', 'param', 'source', 'track', 'wbr']);

function needArguments(count, required, method, on) {
  if (count < required) throw new TypeError(`Failed to execute '${method}' on '${on}': ${required} argument${required > 1 ? 's' : ''} required, but only ${count} present.`);
}
function domString(value) {
  if (typeof value === 'symbol') throw new TypeError('Cannot convert a Symbol value to a string');
  return String(value);
}

class DOMParser {
  parseFromString(string, type) {
    needArguments(arguments.length, 2, 'parseFromString', 'DOMParser');
    const markup = domString(string);
    const kind = domString(type);
    if (!TYPES.includes(kind)) throw new TypeError(`Failed to execute 'parseFromString' on 'DOMParser': The provided value '${kind}' is not a valid enum value of type DOMParserSupportedType.`);
    if (kind === 'text/html') {
      const document = tree.createDocument(true, 'text/html');
      tree.parseDocument(document, markup);
      return dom.wrap(document);
    }
    const document = tree.createDocument(false, kind);
    if (tree.parseXml(document, markup)) return dom.wrap(document);
    const root = tree.createElement(document, PARSER_ERROR_NS, '', 'parsererror');
    tree.insert(root, tree.createData(document, TEXT, 'The markup is not well-formed XML.'), 0);
    tree.insert(document, root, 0);
    return dom.wrap(document);
  }
}

// The DOM Parsing standard's XML serialization, without its well-formedness checks: an element
// declares its namespace where it differs from the one it inherits, and a prefix the first time
// it is used.
function escapeText(text) { return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'); }
function escapeAttribute(text) { return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;'); }
function serializeElement(id, inherited, prefixes, out) {
  const ns = tree.ns(id) || null;
  const prefix = tree.prefix(id) || null;
  const local = tree.name(id);
  const qualified = prefix ? prefix + ':' + local : local;
  const attributes = tree.attrs(id);
  const declared = new Map(prefixes);
  // The prefixes the element declares itself hold for it and below.
  for (let i = 0; i < attributes.length; i += 4) if (attributes[i] === XMLNS_NS && attributes[i + 2] !== 'xmlns') declared.set(attributes[i + 2], attributes[i + 3]);
  let text = '<' + qualified;
  let childDefault = inherited;
  const ownDefault = (() => { for (let i = 0; i < attributes.length; i += 4) if (attributes[i] === XMLNS_NS && attributes[i + 2] === 'xmlns') return attributes[i + 3]; return undefined; })();
  if (prefix) {
    if (declared.get(prefix) !== ns) {
      text += ` xmlns:${prefix}="${escapeAttribute(ns || '')}"`;
      declared.set(prefix, ns);
    }
  } else if (ns !== inherited && ownDefault === undefined) {
    text += ` xmlns="${escapeAttribute(ns || '')}"`;
    childDefault = ns;
  } else {
    childDefault = ownDefault === undefined ? ns : (ownDefault || null);
  }
  for (let i = 0; i < attributes.length; i += 4) {
    const [attributeNs, attributePrefix, attributeLocal, value] = [attributes[i], attributes[i + 1], attributes[i + 2], attributes[i + 3]];
    let name = attributeLocal;
    if (attributeNs === XMLNS_NS) name = attributeLocal === 'xmlns' ? 'xmlns' : 'xmlns:' + attributeLocal;
    else if (attributeNs === XML_NS) name = 'xml:' + attributeLocal;
    else if (attributeNs) {
      const chosen = attributePrefix || 'ns' + (declared.size + 1);
      if (declared.get(chosen) !== attributeNs) {
        text += ` xmlns:${chosen}="${escapeAttribute(attributeNs)}"`;
        declared.set(chosen, attributeNs);
      }
      name = chosen + ':' + attributeLocal;
    }
    text += ` ${name}="${escapeAttribute(value)}"`;
  }
  const holder = ns === HTML_NS && local === 'template' ? tree.templateContent(id) : id;
  const children = tree.children(holder);
  if (children.length === 0) {
    if (ns === HTML_NS) out.push(text + (VOID.has(local) ? ' />' : `></${qualified}>`));
    else out.push(text + '/>');
    return;
  }
  out.push(text + '>');
  for (const child of children) serializeNode(child, childDefault, declared, out);
  out.push(`</${qualified}>`);
}
function serializeNode(id, inherited, prefixes, out) {
  switch (tree.type(id)) {
    case ELEMENT: serializeElement(id, inherited, prefixes, out); return;
    case TEXT: out.push(escapeText(tree.data(id))); return;
    case CDATA: out.push(`<![CDATA[${tree.data(id)}]]>`); return;
    case COMMENT: out.push(`<!--${tree.data(id)}-->`); return;
    case PI: out.push(`<?${tree.name(id)} ${tree.data(id)}?>`); return;
    case DOCTYPE: {
      const publicId = tree.data(id), systemId = tree.systemId(id);
      out.push(`<!DOCTYPE ${tree.name(id)}${publicId ? ` PUBLIC "${publicId}"` : ''}${systemId && !publicId ? ' SYSTEM' : ''}${systemId ? ` "${systemId}"` : ''}>`);
      return;
    }
    case DOCUMENT: case FRAGMENT:
      for (const child of tree.children(id)) serializeNode(child, inherited, prefixes, out);
  }
}
class XMLSerializer {
  serializeToString(root) {
    needArguments(arguments.length, 1, 'serializeToString', 'XMLSerializer');
    if (!(root instanceof global.Node)) throw new TypeError("Failed to execute 'serializeToString' on 'XMLSerializer': parameter 1 is not of type 'Node'.");
    const id = dom.nodeIdOf(root);
    if (id <= 0) return '';
    const out = [];
    serializeNode(id, null, new Map([['xml', XML_NS]]), out);
    return out.join('');
  }
}

for (const [name, value] of [['DOMParser', DOMParser], ['XMLSerializer', XMLSerializer]]) {
  Object.defineProperty(value.prototype, Symbol.toStringTag, {value: name, configurable: true});
  Object.defineProperty(global, name, {value, writable: true, configurable: true, enumerable: false});
}
})
)JS";

// InstallDomParser stores the link as a raw pointer in the function's data, so the link has to
// outlive the functions made with it.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// XML markup parsed into the children of an empty document of the tree. No network, no DTD
// loading and no entity substitution: a parsed document can name nothing outside itself, and an
// entity reference stays unexpanded text.
std::string AsText(const xmlChar* text) {
  // libxml leaves absent names, prefixes and contents null; here they become empty strings, which
  // is how the tree writes "none".
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Rebuilds a libxml sibling list, and by recursion what is below it, under `parent`. The nodes are
// created in `document`; `parent` is the document itself at the top level and the enclosing
// element further down.
void ImportXmlChildren(NodeTree* tree, int document, xmlNode* first, int parent) {
  for (xmlNode* node = first; node; node = node->next) {
    int id = 0;
    switch (node->type) {
      case XML_ELEMENT_NODE: {
        id = tree->CreateElement(document, node->ns ? AsText(node->ns->href) : "",
                                 node->ns ? AsText(node->ns->prefix) : "", AsText(node->name));
        // libxml keeps namespace declarations apart from attributes, but the DOM shows them as
        // attributes and the serializer looks for them there. xmlns="u" is stored with no prefix
        // and the local name "xmlns"; xmlns:a="u" with the prefix "xmlns" and the local name "a".
        for (xmlNs* ns = node->nsDef; ns; ns = ns->next) {
          const std::string prefix = AsText(ns->prefix);
          tree->SetAttributeNS(id, "http://www.w3.org/2000/xmlns/", prefix.empty() ? "" : "xmlns",
                               prefix.empty() ? "xmlns" : prefix, AsText(ns->href));
        }
        for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
          // An attribute's value is a list of child nodes that libxml joins into a newly allocated
          // string. AsText copies it, turning a null into "", before xmlFree releases it.
          xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
          tree->SetAttributeNS(id, attribute->ns ? AsText(attribute->ns->href) : "",
                               attribute->ns ? AsText(attribute->ns->prefix) : "",
                               AsText(attribute->name), AsText(value));
          xmlFree(value);
        }
        // The children go in while the element is still detached, so it joins its parent with its
        // subtree complete.
        ImportXmlChildren(tree, document, node->children, id);
        break;
      }
      case XML_TEXT_NODE:
        id = tree->CreateCharacterData(document, NodeTree::kTextNode, AsText(node->content));
        break;
      // CDATA sections stay nodes of their own because ParseXmlInto does not ask libxml to merge
      // them into text; the serializer can then write them back as CDATA.
      case XML_CDATA_SECTION_NODE:
        id =
            tree->CreateCharacterData(document, NodeTree::kCdataSectionNode, AsText(node->content));
        break;
      case XML_COMMENT_NODE:
        id = tree->CreateCharacterData(document, NodeTree::kCommentNode, AsText(node->content));
        break;
      case XML_PI_NODE:
        id = tree->CreateProcessingInstruction(document, AsText(node->name), AsText(node->content));
        break;
      case XML_DTD_NODE: {
        // xmlDtd shares its leading fields with xmlNode, so the type tag tells when this cast
        // holds. Only the name and the two identifiers are taken; the declarations inside the DTD
        // are not walked.
        xmlDtd* dtd = reinterpret_cast<xmlDtd*>(node);
        id = tree->CreateDoctype(document, AsText(dtd->name), AsText(dtd->ExternalID),
                                 AsText(dtd->SystemID));
        break;
      }
      default:
        break;
    }
    // An id still 0 means no node was made for this kind. A reference of 0 appends, so siblings
    // keep the order of the markup.
    if (id)
      tree->InsertBefore(parent, id, 0);
  }
}

// (document, markup): false when the markup is no well-formed XML (the document is then left
// empty).
bool ParseXmlInto(NodeTree* tree, int document, std::string_view markup) {
  // xmlReadMemory takes the length as an int; a larger size would not survive the cast, so such
  // markup counts as not well-formed.
  if (markup.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return false;
  // The markup is already UTF-8, so the encoding is given here and overrides whatever an XML
  // declaration names, say ISO-8859-1. Without XML_PARSE_RECOVER an error gives null rather than a
  // partial tree. Without XML_PARSE_HUGE libxml's own limit on nesting applies, which also bounds
  // the recursion in ImportXmlChildren.
  xmlDoc* parsed = xmlReadMemory(markup.data(), static_cast<int>(markup.size()), nullptr, "UTF-8",
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!parsed)
    return false;
  // Importing starts only after the whole markup has parsed, which is what keeps the document
  // empty on failure.
  ImportXmlChildren(tree, document, parsed->children, document);
  xmlFreeDoc(parsed);
  return true;
}

// The tree of the caller's document when argument 0 names an empty document of it (else null),
// and argument 1 as UTF-8: what both parses read.
NodeTree* EmptyDocumentAndMarkup(const Info& info, int* document, std::string* markup) {
  RenderFrame* frame = LinkOf(info)->frame;
  NodeTree* tree = frame ? frame->node_tree() : nullptr;
  v8::Isolate* isolate = info.GetIsolate();
  *document = info[0]->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
  // Both parses only append, so a document that already has children is refused rather than mixed
  // with new ones. An argument 0 that does not convert to a number reaches this check as 0.
  if (!tree || tree->type(*document) != NodeTree::kDocumentNode ||
      !tree->children(*document).empty())
    return nullptr;
  v8::String::Utf8Value text(isolate, info[1]);
  // Utf8Value holds null when the conversion to a string failed; the markup then stays empty. The
  // explicit length keeps text after an embedded NUL.
  if (*text)
    markup->assign(*text, static_cast<size_t>(text.length()));
  return tree;
}

// (document, markup): whether the markup parsed as XML into the empty document's children.
void ParseXml(const Info& info) {
  int document = 0;
  std::string markup;
  // If the helper answers null no return value is set, so the script sees undefined and takes the
  // same path as for false.
  if (NodeTree* tree = EmptyDocumentAndMarkup(info, &document, &markup))
    info.GetReturnValue().Set(ParseXmlInto(tree, document, markup));
}

// (document, markup): the markup's nodes become the empty document's children, its scripts
// marked started so that none ever runs.
void ParseDocument(const Info& info) {
  int document = 0;
  std::string markup;
  NodeTree* tree = EmptyDocumentAndMarkup(info, &document, &markup);
  if (!tree)
    return;
  const std::unique_ptr<renderer::DomNode> parsed = renderer::ParseHtmlDocument(markup);
  for (const std::unique_ptr<renderer::DomNode>& child : parsed->children) {
    const int id = tree->Import(*child);
    if (!id)
      continue;
    // Done while the subtree is still detached. The DOM script's runScriptElement returns early
    // for a marked script, so one later moved into the page does not start either.
    tree->MarkScriptsStarted(id);
    // Import is not told a document; Adopt puts the subtree in the one being filled before it is
    // inserted there.
    tree->Adopt(id, document);
    tree->InsertBefore(document, id, 0);
  }
}

}  // namespace

void InstallDomParser(v8::Local<v8::Context> context,
                      RenderFrame::NativeLink* link,
                      v8::Local<v8::Object> dom_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> natives = MakeDomTreeNatives(isolate, link);
  // The two parses are added to the same object as the shared tree functions, since the script
  // calls all of them through `tree`.
  SetNativeFunctions(context, natives, {{"parseDocument", &ParseDocument}, {"parseXml", &ParseXml}},
                     v8::External::New(isolate, link));
  // The natives arrive as the script's `tree` and the hooks as its `dom`, so the order of this
  // list must match the script's parameters.
  RunInstallerScript(context, kDomParserScript, {natives, dom_hooks}, "DOM parser");
}

}  // namespace content
