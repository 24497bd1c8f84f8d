'use strict';

// The main script of a web worker's Node environment (a worker of a page whose application
// gives its workers Node). The worker's own script runs in the worker; this leaves the process as
// that script expects to find it and gives the worker's global Node's `require`, resolving as a
// module beside the worker's own file would (from the working folder for a worker that is no
// file).
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; scripts see the arguments as given.
process.argv.splice(1, 1);

const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

const href = globalThis.location?.href;
const base = typeof href === 'string' && href.startsWith('file:') ?
  href : path.join(process.cwd(), 'worker.js');
Object.defineProperty(globalThis, 'require', {
  value: Module.createRequire(base), writable: true, configurable: true,
});
