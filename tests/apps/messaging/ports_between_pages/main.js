// A channel between two pages in two renderer processes, made by the main process: the first
// page sends through it in order and then hands its end to the main process (a transfer list
// with the port twice is refused first and detaches nothing); the second page closes the channel
// after the last message, and the main process, which holds the first end now, hears the close. Prints, per page, what it reported; then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { newChannel } = process._linkedBinding('brindlex_message_port');

const heard = { sender: [], receiver: [] };
let senderDone = false;
let receiverDone = false;

// The receiving page: a file of the application's (only those reach the main process), in a
// session of its own, so that it runs in a renderer of its own.
const receiverPage = 'file://' + path.join(__dirname, 'receiver.html');

function report() {
  if (!senderDone || !receiverDone)
    return;
  console.log(`renderers differ: ${sender.getProcessId() !== receiver.getProcessId()}`);
  for (const name of ['sender', 'receiver'])
    console.log(`${name}: ${heard[name].join(' | ')}`);
  app.quit();
}

let sender;
let receiver;
app.whenReady().then(() => {
  sender = new WebContents({ show: false, preload: path.join(__dirname, 'sender.js') });
  receiver = new WebContents({ show: false, partition: 'receiver',
                              preload: path.join(__dirname, 'receiver.js') });
  let loaded = 0;
  const start = () => {
    if (++loaded < 2)
      return;
    const { port1, port2 } = newChannel();
    sender.mainFrame._postMessage('port', null, [port1]);
    receiver.mainFrame._postMessage('port', null, [port2]);
  };
  sender.on('did-finish-load', start);
  receiver.on('did-finish-load', start);
  sender.on('page-message', (event, internal, channel, args) =>
    heard.sender.push(`${channel}: ${JSON.stringify(args)}`));
  sender.on('page-ports', (event, internal, channel, message, ports) => {
    heard.sender.push(`${channel}: ${message} (${ports.map((p) => p.constructor.name)})`);
    ports[0].on('close', () => {
      heard.sender.push('the moved port closed in the main process');
      senderDone = true;
      report();
    });
    ports[0].start();
  });
  receiver.on('page-message', (event, internal, channel, args) => {
    heard.receiver.push(`${channel}: ${JSON.stringify(args)}`);
    if (args === 'last') {
      receiverDone = true;
      report();
    }
  });
  sender.loadURL('file://' + path.join(__dirname, 'sender.html'));
  receiver.loadURL(receiverPage);
});
