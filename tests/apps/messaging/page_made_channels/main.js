// Channels a page makes itself: one end goes to the main process, which talks to it and closes
// it; another end goes, through the main process, to a second page in another renderer, which
// hears the messages sent before the move, in order, and closes it. Transfer lists that are
// refused detach nothing. Prints what each side heard (the first page's reports sorted, as the
// replies they follow come in any order); then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const heard = { main: [], sender: [], receiver: [] };
const expected = { main: 2, sender: 7, receiver: 4 };
const sorted = { sender: true };

function record(side, line) {
  heard[side].push(line);
  for (const name of Object.keys(expected)) {
    if (heard[name].length < expected[name])
      return;
  }
  console.log(`renderers differ: ${sender.getProcessId() !== receiver.getProcessId()}`);
  for (const name of Object.keys(expected))
    console.log(`${name}: ${(sorted[name] ? heard[name].slice().sort() : heard[name]).join(' | ')}`);
  app.quit();
}

// The receiving page: a file of the application's (only those reach the main process), in a
// session of its own, so that it runs in a renderer of its own.
const receiverPage = 'file://' + path.join(__dirname, 'receiver.html');

let sender;
let receiver;
app.whenReady().then(() => {
  sender = new WebContents({ show: false, preload: path.join(__dirname, 'sender.js') });
  receiver = new WebContents({ show: false, partition: 'receiver',
                              preload: path.join(__dirname, 'receiver.js') });
  for (const [contents, side] of [[sender, 'sender'], [receiver, 'receiver']])
    contents.on('page-message', (event, internal, channel, args) => record(side, args));
  sender.on('page-ports', (event, internal, channel, message, ports) => {
    const [port] = ports;
    if (channel === 'page end') {
      receiver.mainFrame._postMessage('port', null, [port]);
      return;
    }
    record('main', `${message} (${port.constructor.name})`);
    port.on('message', ({ data }) => {
      record('main', data);
      port.postMessage('hello page');
      port.close();
    });
    port.start();
  });
  // The second page first, so that it listens when the port comes.
  receiver.on('did-finish-load', () =>
    sender.loadURL('file://' + path.join(__dirname, 'sender.html')));
  receiver.loadURL(receiverPage);
});
