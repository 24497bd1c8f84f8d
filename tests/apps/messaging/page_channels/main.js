// A page sends, invokes and sends synchronously; the main script answers and prints what it heard,
// one line each, in order; then the application quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const print = (line) => console.log(line);
const { newChannel } = process._linkedBinding('brindlex_message_port');
let pending = 2;
let contents;
let heldReply;
// The page's answer to the port message and the close of the port that stayed here (the page
// closes the one it got) may come in either order.
let keptPortClosed = false;
let pageHeardPorts = false;
const finish = () => {
  if (!keptPortClosed || !pageHeardPorts)
    return;
  print('kept port closed');
  app.quit();
};
// Once the page's calls are answered, the main script sends to the page.
const done = () => {
  if (--pending > 0)
    return;
  contents.mainFrame._send(false, 'to-page', { x: 1 });
  const { port1, port2 } = newChannel();
  port1.on('close', () => {
    keptPortClosed = true;
    finish();
  });
  port1.start();
  contents.mainFrame._postMessage('ported', 'with a port', [port2]);
};

app.whenReady().then(() => {
  contents = new WebContents({ show: false, preload: path.join(__dirname, 'preload.js') });
  contents.on('page-message', (event, internal, channel, args) => {
    print(`message ${channel} ${JSON.stringify(args)} from frame ${event.frameId > 0}`);
    if (channel === 'invoked' || channel === 'synced') done();
    if (channel === 'page heard' && args[0] === 'ported') {
      pageHeardPorts = true;
      finish();
    }
  });
  contents.on('page-invoke', (event, internal, channel, args) => {
    print(`invoke ${channel} ${args}`);
    // Answered later, once the page's last message has come; the second answer is refused.
    heldReply = { reply: event._replyChannel, value: args * 2 };
  });
  contents.on('page-message-sync', (event, internal, channel, args) => {
    if (channel !== 'sync') return;
    print(`sync ${channel} ${args}`);
    event._replyChannel.sendReply(`${args}-pong`);
  });
  contents.on('page-to-embedder', (event, channel, args) => {
    print(`embedder ${channel} ${args}`);
    const { reply, value } = heldReply;
    print(`replies ${reply.sendReply(value)} ${reply.sendReply(0)}`);
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
