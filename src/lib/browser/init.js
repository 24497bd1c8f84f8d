'use strict';

// The main process's main script: runs the application.
//
// Until the main process's start-up stages exist, this runs the entry named on the command line
// like Node runs its main module: a file, or a folder whose package.json names its "main".
//
// Parameters: process, require (Node's internal require).

// The runtime put this script's id after the program; the application sees its arguments as given.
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
