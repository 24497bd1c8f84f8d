/*
 * Builds the FormData interface in JavaScript held as one C++ string; the script evaluates to a
 * function that registers the class through idl when called. Each object owns a private list of
 * [name, value] pairs whose values are strings or File objects. The constructor fills that list
 * through formEntries when given a form, while append and set convert their arguments with
 * usvString and entryValue before storing them. Code sharing the same idl object reaches the list
 * through idl.formDataList, which returns null for anything that is not a FormData. Blob, File,
 * Element and DOMException are read from global at call time, so they must be defined there first.
 */
#include "engine/renderer/form_data_script.h"

namespace renderer {

// In formEntries the order of tests matters: disabled controls go first, then buttons other than
// the submitter, then unchecked boxes. The image case must come before the empty-name test, since
// an unnamed image submitter still sends x and y, while one named "go" sends "go.x" and "go.y",
// each '0'. A checked box without a value attribute sends 'on', and an empty file input sends a
// File with no name or bytes. append pushes onto the existing array but delete assigns a filtered
// one, so an array taken earlier from formDataList can go stale. entryValue keeps a File object as
// is unless a filename is given.
const char kFormDataScript[] = R"JS(
(function (natives, idl, global) {
'use strict';
const {Blob, File, Element, DOMException} = global;

// An entry's value: a text, or a File (a Blob becomes one named "blob", or `filename`).
function entryValue(value, filename, operation) {
  if (value instanceof Blob) {
    if (!(value instanceof File) || filename !== undefined) {
      const options = {type: value.type};
      if (value instanceof File) options.lastModified = value.lastModified;
      return new File([value], filename === undefined ? (value instanceof File ? value.name : 'blob') : idl.usvString(filename), options);
    }
    return value;
  }
  if (filename !== undefined)
    throw new TypeError(`Failed to execute '${operation}' on 'FormData': parameter 2 is not of type 'Blob'.`);
  return idl.usvString(value);
}

function isElement(value, localName) {
  return value instanceof Element && value.localName === localName;
}
function disabled(control) {
  if (control.hasAttribute('disabled')) return true;
  for (let node = control.parentNode; node && node instanceof Element; node = node.parentNode) {
    if (node.localName === 'fieldset' && node.hasAttribute('disabled')) {
      // The first legend of a disabled fieldset stays enabled.
      const legend = [...node.children].find((child) => child.localName === 'legend');
      if (!legend || !legend.contains(control)) return true;
    }
    if (node.localName === 'datalist') return true;
  }
  return false;
}
function controlValue(control) {
  const value = control.value;
  return typeof value === 'string' ? value : control.getAttribute('value') || '';
}
function checkedness(control) {
  return typeof control.checked === 'boolean' ? control.checked : control.hasAttribute('checked');
}
function isSubmitButton(control) {
  const type = (control.getAttribute('type') || '').toLowerCase();
  if (control.localName === 'button') return type === '' || type === 'submit';
  return control.localName === 'input' && (type === 'submit' || type === 'image');
}
// The entries a submission of `form` by `submitter` would send, in tree order.
function formEntries(form, submitter) {
  const entries = [];
  for (const control of form.querySelectorAll('button, input, select, textarea')) {
    if (disabled(control)) continue;
    const type = (control.getAttribute('type') || '').toLowerCase();
    if (isSubmitButton(control) || (control.localName === 'button' && type !== 'submit')) {
      if (control !== submitter) continue;
    }
    if (control.localName === 'input' && (type === 'checkbox' || type === 'radio') && !checkedness(control)) continue;
    if (control.localName === 'input' && (type === 'button' || type === 'reset')) continue;
    const name = control.getAttribute('name');
    if (control.localName === 'input' && type === 'image') {
      const prefix = name ? `${name}.` : '';
      entries.push([`${prefix}x`, '0'], [`${prefix}y`, '0']);
      continue;
    }
    if (!name) continue;
    if (control.localName === 'select') {
      const options = [...control.querySelectorAll('option')];
      let selected = options.filter((option) => (typeof option.selected === 'boolean' ? option.selected : option.hasAttribute('selected')));
      if (selected.length === 0 && !control.hasAttribute('multiple') && options.length > 0) selected = [options[0]];
      for (const option of selected) {
        if (disabled(option)) continue;
        entries.push([name, option.hasAttribute('value') ? option.getAttribute('value') : option.textContent.replace(/[\t\n\f\r ]+/g, ' ').trim()]);
      }
    } else if (control.localName === 'input' && (type === 'checkbox' || type === 'radio')) {
      entries.push([name, control.hasAttribute('value') ? control.getAttribute('value') : 'on']);
    } else if (control.localName === 'input' && type === 'file') {
      const files = control.files && control.files.length ? [...control.files] : [];
      if (files.length === 0) entries.push([name, new File([], '', {type: 'application/octet-stream'})]);
      for (const file of files) entries.push([name, file]);
    } else if (control.localName === 'input' && type === 'hidden' && name.toLowerCase() === '_charset_') {
      entries.push([name, 'UTF-8']);
    } else if (control.localName === 'textarea') {
      // A script's value (which the DOM keeps as the attribute), else the default: the contents.
      entries.push([name, control.hasAttribute('value') ? control.getAttribute('value') : control.textContent]);
    } else {
      entries.push([name, controlValue(control)]);
    }
  }
  return entries.map(([name, value]) => [idl.usvString(name), typeof value === 'string' ? idl.usvString(value) : value]);
}

let listOf;

class FormData {
  #list = [];
  static {
    listOf = (formData) => formData.#list;
  }
  constructor(form = undefined, submitter = undefined) {
    if (form === undefined) return;
    if (!isElement(form, 'form'))
      throw new TypeError(`Failed to construct 'FormData': parameter 1 is not of type 'HTMLFormElement'.`);
    if (submitter !== undefined && submitter !== null) {
      if (!(submitter instanceof Element) || !isSubmitButton(submitter))
        throw new TypeError(`Failed to construct 'FormData': The specified element is not a submit button.`);
      if (!form.contains(submitter))
        throw new DOMException(`Failed to construct 'FormData': The specified element is not owned by this form element.`, 'NotFoundError');
    } else {
      submitter = null;
    }
    this.#list = formEntries(form, submitter);
  }
  append(name, value, filename = undefined) {
    idl.requireArguments(arguments.length, 2, 'append', 'FormData');
    this.#list.push([idl.usvString(name), entryValue(value, filename, 'append')]);
  }
  delete(name) {
    idl.requireArguments(arguments.length, 1, 'delete', 'FormData');
    name = idl.usvString(name);
    this.#list = this.#list.filter((entry) => entry[0] !== name);
  }
  get(name) {
    idl.requireArguments(arguments.length, 1, 'get', 'FormData');
    name = idl.usvString(name);
    return idl.pairList.first(this.#list, name);
  }
  getAll(name) {
    idl.requireArguments(arguments.length, 1, 'getAll', 'FormData');
    name = idl.usvString(name);
    return idl.pairList.all(this.#list, name);
  }
  has(name) {
    idl.requireArguments(arguments.length, 1, 'has', 'FormData');
    name = idl.usvString(name);
    return this.#list.some((entry) => entry[0] === name);
  }
  set(name, value, filename = undefined) {
    idl.requireArguments(arguments.length, 2, 'set', 'FormData');
    name = idl.usvString(name);
    this.#list = idl.pairList.set(this.#list, [name, entryValue(value, filename, 'set')]);
  }
}

// The entries of a FormData, for the bodies that send one.
idl.formDataList = (value) => (value instanceof FormData ? listOf(value) : null);
idl.exposeInterface('FormData', idl.finishInterface(FormData, 'FormData'));
idl.definePairIterable(FormData, 'FormData', (formData) => listOf(formData));
})
)JS";

}  // namespace renderer
