// A page whose preload, isolated, exposes an API to the page through the world bridge: the page
// calls it (and through it the main process, which answers an invocation), and reports what came
// through. The main script prints each report; the application quits at the page's "done".
const path = require('path');
const { app, webContents } = require('brindlex');

app.whenReady().then(() => {
  const contents = new webContents.WebContents({
    show: false, contextIsolation: true, preload: path.join(__dirname, 'preload.js'),
  });
  contents.on('page-message', (event, internal, channel, args) => {
    console.log(JSON.stringify(args));
    if (args[0] === 'done') app.quit();
  });
  contents.on('page-invoke', (event, internal, channel, args) => {
    event._replyChannel.sendReply(args * 2);
  });
  contents.on('console-message', (event, level, message) => console.log(`console ${message}`));
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
