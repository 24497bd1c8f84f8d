// Each check prints "name: result", where the result is what the function returned (as JSON
// for other values than strings) or the error it threw ("threw NAME code"), so that the test
// reads every outcome, failures included.
function describeError(error) {
  // A frame's exceptions are of its own global's DOMException.
  if (error && error.constructor && error.constructor.name === 'DOMException') return `threw ${error.name} ${error.code}`;
  return `threw ${error && error.constructor ? error.constructor.name : typeof error}`;
}
function check(name, fn) {
  let result;
  try {
    const value = fn();
    result = typeof value === 'string' ? value : JSON.stringify(value);
  } catch (error) {
    result = describeError(error);
  }
  console.log(`${name}: ${result}`);
}
// A node's subtree in one line: elements as ns|name[children], text quoted.
function outline(node) {
  switch (node.nodeType) {
    case Node.TEXT_NODE: return JSON.stringify(node.data);
    case Node.COMMENT_NODE: return `<!--${node.data}-->`;
    case Node.DOCUMENT_TYPE_NODE: return `<!DOCTYPE ${node.name} "${node.publicId}" "${node.systemId}">`;
    case Node.PROCESSING_INSTRUCTION_NODE: return `<?${node.target} ${node.data}?>`;
  }
  let text = node.nodeType === Node.ELEMENT_NODE ? node.localName : node.nodeName;
  if (node.nodeType === Node.ELEMENT_NODE) {
    const ns = {'http://www.w3.org/1999/xhtml': '', 'http://www.w3.org/2000/svg': 'svg ', 'http://www.w3.org/1998/Math/MathML': 'math '}[node.namespaceURI];
    text = (ns === undefined ? `{${node.namespaceURI}}` : ns) + text;
    for (const attribute of node.attributes)
      text += ` ${attribute.prefix ? attribute.prefix + ':' : ''}${attribute.localName}${attribute.namespaceURI ? '{' + attribute.namespaceURI.replace(/^http:\/\/www\.w3\.org\//, '') + '}' : ''}=${JSON.stringify(attribute.value)}`;
    if (node.localName === 'template' && node.namespaceURI === 'http://www.w3.org/1999/xhtml') text += ` content(${[...node.content.childNodes].map(outline).join(' ')})`;
  }
  if (!node.hasChildNodes()) return text;
  return `${text}[${[...node.childNodes].map(outline).join(' ')}]`;
}
