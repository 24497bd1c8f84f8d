// Answers the main process's message from the preload's world, and leaves its messaging object
// on that world's global: a plain page's own script finds it there, an isolated page's does not.
const { ipc } = require('brindlex');
globalThis.preloadIpc = ipc;
ipc.on('to', (event, where) => ipc.send(false, 'heard', where));
