// A utility script and a page talk over a port that the main process hands to each of them.
// Prints what the page heard back, then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { newChannel } = process._linkedBinding('brindlex_message_port');
const { start } = process._linkedBinding('brindlex_utility_process');

const keepAlive = setInterval(() => {}, 1000);
app.whenReady().then(() => {
  const contents = new WebContents({ show: false, preload: path.join(__dirname, 'preload.js') });
  contents.on('page-message', (event, internal, channel, args) => {
    if (channel !== 'page heard') return;
    console.log(`page heard: ${JSON.stringify(args)}`);
    child.kill();
  });
  const child = start({ scriptPath: path.join(__dirname, 'child.js') });
  child.on('exit', () => {
    clearInterval(keepAlive);
    app.quit();
  });
  contents.on('did-finish-load', () => {
    const { port1, port2 } = newChannel();
    contents.mainFrame._postMessage('port', null, [port1]);
    child.postMessage('port', [port2]);
  });
  contents.loadURL(`file://${path.join(__dirname, 'page.html')}`);
});
