'use strict';

// Runs in every Node environment of the runtime before its main script: after Node prepared the
// thread, before any application code.
//
// Parameters: process, require (Node's internal require).

// The native side gave the process object the runtime's paths and versions as read-only values.
// They are facts about the executable, not settings: keep scripts from redefining them too.
function lock(object, key) {
  if (object && Object.prototype.hasOwnProperty.call(object, key)) {
    Object.defineProperty(object, key, { configurable: false });
  }
}
lock(process, 'resourcesRoot');
lock(process, 'subprocessPath');
lock(process.versions, 'brindlex');
lock(process.versions, 'engine');
