// Opens a page, talks to it and quits: the page's preload script sends what the page shows and
// asks the main process to add two numbers; the main process answers, and the page shows the
// answer and says so.
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('brindlex');

app.whenReady().then(() => {
  const page = new webContents.WebContents({
    show: false,
    preload: path.join(__dirname, 'preload.js'),
  });
  page.on('page-message', (event, internal, channel, args) => {
    if (channel === 'page-ready') {
      console.log(`The page "${args[0]}" is ready; its heading says "${args[1]}".`);
    } else if (channel === 'page-shows') {
      console.log(`The page now shows: ${args[0]}`);
      app.quit();
    }
  });
  page.on('page-invoke', (event, internal, channel, args) => {
    if (channel === 'add')
      event._replyChannel.sendReply(args[0] + args[1]);
  });
  page.on('did-fail-load', (event, code, description) => {
    console.log(`The page failed to load: ${description}`);
    app.exit(1);
  });
  page.loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href);
});
