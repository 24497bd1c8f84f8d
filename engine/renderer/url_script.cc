/*
 * Runs the URL and URLSearchParams classes as script over native parsing. The native parse and
 * setPart leave part offsets in one shared array, so a URL object copies that array as soon as a
 * call succeeds, before another parse can overwrite it. Getters then slice the stored href by
 * those offsets, and setters replace href and offsets together, or neither when setPart returns
 * null. A query object is made on the first read of searchParams. Later list changes are
 * serialized into the URL's search, while setting search or href rebuilds the list directly,
 * without reporting a change back, so the two directions cannot loop.
 */
#include "engine/renderer/url_script.h"

namespace renderer {

// Evaluating the text runs nothing but the outer function expression; the classes appear once that
// function is called. The static block of URLSearchParams assigns attachQuery, replaceList and
// listOf, the one way URL gets at that class's private list and callback. As an example, a search
// of "?a=1&b=2" loses its "?" and parseQuery gives the flat array a, 1, b, 2, which pairsOf folds
// into two pairs; append('c', '3') then sends "a=1&b=2&c=3" through setPart. The query's offsets
// include the "?", so a range of length 1 is a bare "?" and search reads as empty.
const char kUrlScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {parse, setPart, origin, parseQuery, serializeQuery, parts: PARTS} = natives;
// url::UrlPart's order.
const PROTOCOL = 0, USERNAME = 1, PASSWORD = 2, HOST = 3, HOSTNAME = 4, PORT = 5, PATHNAME = 6, SEARCH = 7, HASH = 8;
// Where parse() and setPart() leave the parts' offsets in PARTS.
const SCHEME_END = 0, USERNAME_BEGIN = 1, USERNAME_END = 2, PASSWORD_BEGIN = 3, PASSWORD_END = 4, HOST_BEGIN = 5,
    HOST_END = 6, PORT_NUMBER = 7, PATH_BEGIN = 8, PATH_END = 9, QUERY_BEGIN = 10, QUERY_END = 11, FRAGMENT_BEGIN = 12;

function pairsOf(text) {
  const flat = parseQuery(text);
  const list = [];
  for (let i = 0; i < flat.length; i += 2) list.push([flat[i], flat[i + 1]]);
  return list;
}
function parseWithBase(url, base) {
  return parse(idl.usvString(url), base === undefined ? undefined : idl.usvString(base));
}

// Set by URLSearchParams for URL: a query object's link to its URL, and its list made anew.
let attachQuery;
let replaceList;
let listOf;

class URL {
  #href;
  #parts;
  #query = null;
  constructor(url, base = undefined) {
    idl.requireArguments(arguments.length, 1, 'URL');
    const href = parseWithBase(url, base);
    if (href === null) throw new TypeError(`Failed to construct 'URL': Invalid URL`);
    this.#take(href);
  }
  static canParse(url, base = undefined) {
    idl.requireArguments(arguments.length, 1, 'canParse', 'URL');
    return parseWithBase(url, base) !== null;
  }
  static parse(url, base = undefined) {
    idl.requireArguments(arguments.length, 1, 'parse', 'URL');
    return parseWithBase(url, base) === null ? null : new URL(url, base);
  }
  #take(href) {
    this.#href = href;
    this.#parts = PARTS.slice();
  }
  #part(begin, end) { return this.#href.slice(this.#parts[begin], this.#parts[end]); }
  #set(part, value) {
    const href = setPart(this.#href, part, idl.usvString(value));
    if (href !== null) this.#take(href);
  }
  #queryText() {
    const parts = this.#parts;
    return parts[QUERY_END] > parts[QUERY_BEGIN] ? this.#href.slice(parts[QUERY_BEGIN] + 1, parts[QUERY_END]) : '';
  }
  get href() { return this.#href; }
  set href(value) {
    const href = parse(idl.usvString(value));
    if (href === null) throw new TypeError(`Failed to set the 'href' property on 'URL': Invalid URL`);
    this.#take(href);
    if (this.#query) replaceList(this.#query, this.#queryText());
  }
  get origin() { return origin(this.#href); }
  get protocol() { return this.#href.slice(0, this.#parts[SCHEME_END]); }
  set protocol(value) { this.#set(PROTOCOL, value); }
  get username() { return this.#part(USERNAME_BEGIN, USERNAME_END); }
  set username(value) { this.#set(USERNAME, value); }
  get password() { return this.#part(PASSWORD_BEGIN, PASSWORD_END); }
  set password(value) { this.#set(PASSWORD, value); }
  get host() {
    const port = this.#parts[PORT_NUMBER];
    return this.#part(HOST_BEGIN, HOST_END) + (port >= 0 ? ':' + port : '');
  }
  set host(value) { this.#set(HOST, value); }
  get hostname() { return this.#part(HOST_BEGIN, HOST_END); }
  set hostname(value) { this.#set(HOSTNAME, value); }
  get port() { const port = this.#parts[PORT_NUMBER]; return port >= 0 ? String(port) : ''; }
  set port(value) { this.#set(PORT, value); }
  get pathname() { return this.#part(PATH_BEGIN, PATH_END); }
  set pathname(value) { this.#set(PATHNAME, value); }
  get search() {
    const parts = this.#parts;
    return parts[QUERY_END] - parts[QUERY_BEGIN] > 1 ? this.#part(QUERY_BEGIN, QUERY_END) : '';
  }
  set search(value) {
    this.#set(SEARCH, value);
    if (this.#query) replaceList(this.#query, this.#queryText());
  }
  get searchParams() {
    if (!this.#query) {
      this.#query = new URLSearchParams(this.#queryText());
      attachQuery(this.#query, (text) => this.#set(SEARCH, text));
    }
    return this.#query;
  }
  get hash() {
    const begin = this.#parts[FRAGMENT_BEGIN];
    return this.#href.length - begin > 1 ? this.#href.slice(begin) : '';
  }
  set hash(value) { this.#set(HASH, value); }
  toJSON() { return this.#href; }
  toString() { return this.#href; }
}

class URLSearchParams {
  #list = [];
  // The URL whose query this is: told of each change to the list.
  #onChange = null;
  static {
    attachQuery = (params, onChange) => { params.#onChange = onChange; };
    replaceList = (params, text) => { params.#list = pairsOf(text); };
    listOf = (params) => params.#list;
  }
  constructor(init = '') {
    if (init !== null && (typeof init === 'object' || typeof init === 'function')) {
      const method = init[Symbol.iterator];
      if (method !== undefined) {
        if (typeof method !== 'function') throw new TypeError(`Failed to construct 'URLSearchParams': The provided value cannot be converted to a sequence.`);
        for (const pair of {[Symbol.iterator]: () => method.call(init)}) {
          if (pair === null || (typeof pair !== 'object' && typeof pair !== 'function') || typeof pair[Symbol.iterator] !== 'function')
            throw new TypeError(`Failed to construct 'URLSearchParams': The provided value cannot be converted to a sequence.`);
          const items = [...pair];
          if (items.length !== 2) throw new TypeError(`Failed to construct 'URLSearchParams': Sequence initializer must only contain pair elements`);
          this.#list.push([idl.usvString(items[0]), idl.usvString(items[1])]);
        }
      } else {
        for (const key of Reflect.ownKeys(init)) {
          const descriptor = Reflect.getOwnPropertyDescriptor(init, key);
          if (descriptor !== undefined && descriptor.enumerable) this.#list.push([idl.usvString(key), idl.usvString(init[key])]);
        }
      }
      return;
    }
    let text = idl.usvString(init);
    if (text.startsWith('?')) text = text.slice(1);
    this.#list = pairsOf(text);
  }
  #update() { if (this.#onChange) this.#onChange(this.toString()); }
  get size() { return this.#list.length; }
  append(name, value) {
    idl.requireArguments(arguments.length, 2, 'append', 'URLSearchParams');
    this.#list.push([idl.usvString(name), idl.usvString(value)]);
    this.#update();
  }
  delete(name, value = undefined) {
    idl.requireArguments(arguments.length, 1, 'delete', 'URLSearchParams');
    name = idl.usvString(name);
    if (value === undefined) this.#list = this.#list.filter((pair) => pair[0] !== name);
    else { value = idl.usvString(value); this.#list = this.#list.filter((pair) => pair[0] !== name || pair[1] !== value); }
    this.#update();
  }
  get(name) {
    idl.requireArguments(arguments.length, 1, 'get', 'URLSearchParams');
    name = idl.usvString(name);
    return idl.pairList.first(this.#list, name);
  }
  getAll(name) {
    idl.requireArguments(arguments.length, 1, 'getAll', 'URLSearchParams');
    name = idl.usvString(name);
    return idl.pairList.all(this.#list, name);
  }
  has(name, value = undefined) {
    idl.requireArguments(arguments.length, 1, 'has', 'URLSearchParams');
    name = idl.usvString(name);
    if (value === undefined) return this.#list.some((pair) => pair[0] === name);
    value = idl.usvString(value);
    return this.#list.some((pair) => pair[0] === name && pair[1] === value);
  }
  set(name, value) {
    idl.requireArguments(arguments.length, 2, 'set', 'URLSearchParams');
    name = idl.usvString(name);
    value = idl.usvString(value);
    this.#list = idl.pairList.set(this.#list, [name, value]);
    this.#update();
  }
  // Stable, by the names' code units.
  sort() {
    this.#list.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    this.#update();
  }
  toString() { return serializeQuery(this.#list.flat()); }
}

idl.exposeInterface('URL', idl.finishInterface(URL, 'URL'));
idl.exposeInterface('URLSearchParams', idl.finishInterface(URLSearchParams, 'URLSearchParams'));
idl.definePairIterable(URLSearchParams, 'URLSearchParams', (params) => listOf(params));
})
)JS";

}  // namespace renderer
