const { ipc } = require('brindlex');
const report = (what) => ipc.send(false, 'sender', what);
const refusal = (post) => {
  try {
    post();
    return 'sent';
  } catch (e) {
    return `${e.name}: ${e.message}`;
  }
};

// A channel within the page: its ports are pipes too.
const local = new MessageChannel();
local.port2.onmessage = ({ data }) => report(`local ${data}`);
local.port1.postMessage('round');

// The main process's end: refused transfer lists detach nothing, so the port still moves.
const toMain = new MessageChannel();
report(refusal(() => toMain.port1.postMessage('x', [toMain.port1])));
report(refusal(() => toMain.port1.postMessage('x', [toMain.port2, toMain.port2])));
report(refusal(() => ipc.postMessage('twice', 0, [toMain.port2, toMain.port2])));
ipc.postMessage('main end', 'for the main process', [toMain.port2]);
report(refusal(() => toMain.port1.postMessage('x', [toMain.port2])));
const fromMain = [];
toMain.port1.onmessage = ({ data }) => fromMain.push(data);
toMain.port1.onclose = () => report(`main end closed after: ${fromMain.join(', ')}`);
toMain.port1.postMessage('hello main');

// The other page's end: sent before the port moves on, the messages go with it, in order.
const toPage = new MessageChannel();
for (const value of ['one', { two: 2 }, [3], 'last'])
  toPage.port1.postMessage(value);
toPage.port1.onclose = () => report('page end closed');
toPage.port1.start();
ipc.postMessage('page end', 'for the other page', [toPage.port2]);
