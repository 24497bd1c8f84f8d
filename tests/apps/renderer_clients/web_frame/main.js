// A page whose isolated preload controls its frame through the web frame module; the main script
// prints each of its reports and quits at the last.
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
  contents.on('console-message', (event, level, message) => console.log(`console ${message}`));
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
