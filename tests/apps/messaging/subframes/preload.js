// The page's preload, in its main frame and, when the page's settings allow it, in its sub-frame.
const { ipc } = require('brindlex');
globalThis.preloadRan = true;
if (window === window.top) {
  ipc.send(false, 'from main frame', 0);
} else {
  ipc.send(false, 'from sub-frame', 0);
  ipc.invoke(false, 'sub-frame invoke', 0).then(
      (answer) => ipc.send(false, 'sub-frame answer', answer),
      (error) => console.log(`sub-frame rejected: ${error.message}`));
  console.log(`sub-frame sync: answered ${JSON.stringify(ipc.sendSync(false, 'sub-frame sync', 0))}`);
}
