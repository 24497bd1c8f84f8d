// A preload sets and removes crash keys of its renderer; the main script prints what it listed.
const path = require('path');
const { app, webContents } = require('brindlex');

app.whenReady().then(() => {
  const contents = new webContents.WebContents({
    show: false, preload: path.join(__dirname, 'preload.js'),
  });
  contents.on('page-message', (event, internal, channel, args) => {
    console.log(args.join('\n'));
    app.quit();
  });
  contents.loadURL('data:text/html,<title>keys</title>');
});
