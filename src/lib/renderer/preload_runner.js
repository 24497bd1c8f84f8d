'use strict';

// Runs the application's preload script of a page, before the page's own scripts, with a
// `require` of its own. `require('brindlex')` answers the renderer's built-in modules as the
// application module (common/application_module.js) gives them in every process. Any other
// request is Node's, resolved beside the preload's file, where the page has Node; elsewhere (a
// sandboxed page, or one without its nodeIntegration setting) it fails as a missing module does.
//
// Parameters: linkedBinding (loads a built-in module of the renderer by name),
// installApplicationModule (installs the application module over a process object and an
// internal require), preload (the preload's source compiled as a function of require, module
// and exports), nodeRequire (the require of the page's Node environment, or undefined),
// preloadPath.

const nodeModuleRequire =
  nodeRequire === undefined ? undefined : nodeRequire('module').createRequire(preloadPath);
const Module = {
  _load(request) {
    if (nodeModuleRequire !== undefined)
      return nodeModuleRequire(request);
    const error = new Error(`Cannot find module '${request}'`);
    error.code = 'MODULE_NOT_FOUND';
    throw error;
  },
};
const internalModules = { __proto__: null, 'internal/modules/cjs/loader': { Module } };
installApplicationModule({ _linkedBinding: linkedBinding }, (id) => internalModules[id]);

const module = { exports: {} };
function require(id) {
  if (typeof id !== 'string')
    throw new TypeError(`The "id" argument must be of type string. Received ${typeof id}`);
  return Module._load(id, module, false);
}
Reflect.apply(preload, module.exports, [require, module, module.exports]);
