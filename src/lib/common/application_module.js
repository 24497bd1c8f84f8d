'use strict';

// Gives the application's scripts one module to require, `brindlex`, whose members are the
// exports of the runtime's built-in modules for this process, handed on as the native modules
// give them (docs/api/brindlex-module.md):
// - a module that exports one object or class gives it under its own key (`app`, `BaseWindow`);
// - any other module gives its exports object under the module's name, without the "brindlex_"
//   prefix, in lower camel case (`webContents` for brindlex_web_contents): one that exports
//   several values, one whose lone export is a plain function (whose name alone would not say
//   what it acts on: `utilityProcess.start`), and one whose key another module already gave.
// The modules are loaded the first time the application requires the module, not before: a
// script that never requires it pays nothing.
//
// Parameters: process, require (Node's internal require), moduleNames (the modules' names, in
// the runtime's registration order).

const kModuleRequest = 'brindlex';
const kModulePrefix = 'brindlex_';

function memberNameOf(moduleName) {
  const words = moduleName.slice(kModulePrefix.length).split('_');
  return words[0] + words.slice(1).map((word) => word[0].toUpperCase() + word.slice(1)).join('');
}

// An object, or a class (a function whose name starts with a capital letter).
function standsAlone(key, value) {
  return typeof value !== 'function' || /^[A-Z]/.test(key);
}

function makeMembers() {
  const members = Object.create(null);
  for (const moduleName of moduleNames) {
    const exports = process._linkedBinding(moduleName);
    const keys = Object.keys(exports);
    const [member, value] = keys.length === 1 && standsAlone(keys[0], exports[keys[0]]) &&
      !(keys[0] in members) ? [keys[0], exports[keys[0]]] : [memberNameOf(moduleName), exports];
    Object.defineProperty(members, member, { value, enumerable: true });
  }
  return Object.freeze(members);
}

let members;
const { Module } = require('internal/modules/cjs/loader');
const load = Module._load;
Module._load = function(request, parent, isMain) {
  if (request !== kModuleRequest)
    return Reflect.apply(load, this, arguments);
  members ??= makeMembers();
  return members;
};
