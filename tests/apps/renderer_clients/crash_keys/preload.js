// Sets, lists and removes the renderer's crash keys through the crash-key module of the
// preload's `brindlex`, and sends what it listed to the main process.
const { ipc, rendererCrashKeys: keys } = require('brindlex');
const listed = () => JSON.stringify(keys.listCrashKeys());
keys.setCustomCrashKey('page-kind', 'settings');
keys.setCustomCrashKey('page-step', '2');
const before = listed();
keys.removeCustomCrashKey('page-step');
let refused;
try {
  keys.setCustomCrashKey('no value');
} catch (error) {
  refused = error.name;
}
ipc.send(false, 'keys', [before, listed(), refused]);
