/*
 * Implements text encoding, text decoding and base64 for pages as a JavaScript source string; the
 * conversions themselves are done by the natives handed to it. The script's side checks arguments,
 * converts them through `idl`, and turns native results into return values or the errors a page
 * expects. A decoder object keeps one native decoder for its whole life, so successive decode()
 * calls work on the same native object. At its end the script hands its two classes and two
 * functions to `idl` to be exposed.
 */
#include "engine/renderer/encoding_script.h"

namespace renderer {

// Reading a private field of a foreign object throws a TypeError, which is how the encoder's
// #check and the decoder's getters refuse a wrong `this`. The natives report bad base64 input with
// null, and the tests are `=== null` because an empty string is a valid result: btoa('') must
// return '' and not throw. An unknown label and "replacement" both end in a RangeError, before a
// native decoder is made. decode() passes undefined bytes when called without input, and rewords a
// TypeError from the native decoder so that it names the encoding; other errors pass through
// unchanged.
const char kEncodingScript[] = R"JS(
(function (natives, idl, global) {
'use strict';

class TextEncoder {
  // Its instances carry nothing; the brand says they are encoders.
  #brand = true;
  static #check(object) { return object.#brand; }
  get encoding() { TextEncoder.#check(this); return 'utf-8'; }
  encode(input = '') {
    TextEncoder.#check(this);
    return natives.encode(idl.usvString(input));
  }
  encodeInto(source, destination) {
    TextEncoder.#check(this);
    idl.requireArguments(arguments.length, 2, 'encodeInto', 'TextEncoder');
    source = idl.usvString(source);
    if (!(destination instanceof Uint8Array))
      throw new TypeError(`Failed to execute 'encodeInto' on 'TextEncoder': parameter 2 is not of type 'Uint8Array'.`);
    const [read, written] = natives.encodeInto(source, destination);
    return {read, written};
  }
}

class TextDecoder {
  #encoding;
  #fatal;
  #ignoreBOM;
  #decoder;
  constructor(label = 'utf-8', options = {}) {
    label = idl.domString(label);
    options = idl.dictionary(options, `Failed to construct 'TextDecoder': The provided value`);
    const fatal = !!options.fatal;
    const ignoreBOM = !!options.ignoreBOM;
    const encoding = natives.encodingForLabel(label);
    if (encoding === undefined || encoding === 'replacement')
      throw new RangeError(`Failed to construct 'TextDecoder': The encoding label provided ('${label}') is invalid.`);
    this.#encoding = encoding;
    this.#fatal = fatal;
    this.#ignoreBOM = ignoreBOM;
    this.#decoder = natives.newDecoder(encoding, fatal, ignoreBOM);
  }
  get encoding() { return this.#encoding; }
  get fatal() { return this.#fatal; }
  get ignoreBOM() { return this.#ignoreBOM; }
  decode(input = undefined, options = {}) {
    const decoder = this.#decoder;
    let bytes;
    if (input !== undefined) {
      bytes = idl.bytesOf(input);
      if (bytes === null)
        throw new TypeError(`Failed to execute 'decode' on 'TextDecoder': The provided value is not of type '(ArrayBuffer or ArrayBufferView)'.`);
    }
    options = idl.dictionary(options, `Failed to execute 'decode' on 'TextDecoder': The provided value`);
    try {
      return natives.decode(decoder, bytes, !!options.stream);
    } catch (error) {
      if (error instanceof TypeError)
        throw new TypeError(`Failed to execute 'decode' on 'TextDecoder': The encoded data was not valid for encoding ${this.#encoding}`);
      throw error;
    }
  }
}

function invalidCharacter(message) { return new idl.DOMException(message, 'InvalidCharacterError'); }
function btoa(data) {
  idl.requireArguments(arguments.length, 1, 'btoa', 'Window');
  const encoded = natives.btoa(idl.domString(data));
  if (encoded === null)
    throw invalidCharacter(`Failed to execute 'btoa' on 'Window': The string to be encoded contains characters outside of the Latin1 range.`);
  return encoded;
}
function atob(data) {
  idl.requireArguments(arguments.length, 1, 'atob', 'Window');
  const decoded = natives.atob(idl.domString(data));
  if (decoded === null)
    throw invalidCharacter(`Failed to execute 'atob' on 'Window': The string to be decoded is not correctly encoded.`);
  return decoded;
}

idl.exposeInterface('TextEncoder', idl.finishInterface(TextEncoder, 'TextEncoder'));
idl.exposeInterface('TextDecoder', idl.finishInterface(TextDecoder, 'TextDecoder'));
idl.exposeOperation('btoa', btoa);
idl.exposeOperation('atob', atob);
})
)JS";

}  // namespace renderer
