'use strict';

// The main script of a page's Node environment in a renderer (a page whose application gives it
// Node). The page's own scripts run in the page; this leaves the process as they expect to find
// it and gives the page's global Node's `require`, resolving as a module beside the page's own
// file would (from the working folder for a page that is no file).
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; scripts see the arguments as given.
process.argv.splice(1, 1);

const path = require('path');
const { Module } = require('internal/modules/cjs/loader');

const href = globalThis.location?.href;
const base = typeof href === 'string' && href.startsWith('file:') ?
  href : path.join(process.cwd(), 'page.html');
Object.defineProperty(globalThis, 'require', {
  value: Module.createRequire(base), writable: true, configurable: true,
});
