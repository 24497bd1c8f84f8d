'use strict';

// The main script of a utility process that runs application script: runs the entry module that
// the process was started with, like Node runs its main module.
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; the script sees its arguments as given.
process.argv.splice(1, 1);

// Native classes that emit events inherit the emitter methods of this prototype (the module is
// src/bindings/event_emitter.h; the prototype is handed over once per environment).
process._linkedBinding('event_emitter')
  .setEventEmitterPrototype(require('events').EventEmitter.prototype);

const entry = process.argv[1];
if (entry && !entry.startsWith('-')) {
  process.argv[1] = require('path').resolve(entry);
  require('internal/modules/cjs/loader').Module.runMain(process.argv[1]);
}
