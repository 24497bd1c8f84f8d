// A page whose preload talks to the main process through `require('brindlex').ipc`: the main
// script answers the calls and, once the page has loaded and heard its answers, sends to the page
// (twice to show `once`, once internally, once with a port). When the page says done it prints
// what it heard, sorted (the page's calls answer in no fixed order), and quits.
const path = require('path');
const { app, webContents } = require('brindlex');
const { newChannel } = require('brindlex').messagePort;

const heard = [];
const print = (line) => heard.push(line);
// The page's own loading and the two answers it waits for.
let waiting = 3;

app.whenReady().then(() => {
  const contents = new webContents.WebContents({
    show: false, contextIsolation: true, preload: path.join(__dirname, 'preload.js'),
  });
  contents.on('page-message', (event, internal, channel, args) => {
    if (channel === 'done') {
      print(`title: ${contents.getTitle()}`);
      console.log(heard.sort().join('\n'));
      app.quit();
      return;
    }
    print(`${channel} ${JSON.stringify(args)}`);
    if (args[0] === 'invoked' || args[0] === 'page port heard') sendToPage();
  });
  contents.on('page-invoke', (event, internal, channel, args) => {
    event._replyChannel.sendReply(args * 2);
  });
  contents.on('page-message-sync', (event, internal, channel, args) => {
    event._replyChannel.sendReply(`${args}-pong`);
  });
  contents.on('page-to-embedder', (event, channel, args) => print(`embedder ${channel} ${args}`));
  contents.on('page-ports', (event, internal, channel, message, ports) => {
    print(`ports ${channel} ${message} ${ports.length}`);
    ports[0].postMessage('hello through the page port');
  });
  contents.on('console-message', (event, level, message) => print(`console ${message}`));
  contents.on('did-finish-load', () => sendToPage());
  const sendToPage = () => {
    if (--waiting > 0)
      return;
    const frame = contents.mainFrame;
    frame._send(false, 'to-page', ['a', 2]);
    frame._send(false, 'to-page', 'lone');
    frame._send(true, 'internal-too', []);
    const { port1, port2 } = newChannel();
    port1.start();
    frame._postMessage('ported', 'a port for you', [port2]);
    port1.postMessage('through the port');
  };
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
