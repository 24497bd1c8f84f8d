// The page's script never yields. The main process prints its renderer's process id and exits:
// the renderer, which never reads its channel again, must end with it.
const path = require('path');
const { app, webContents } = require('brindlex');

app.whenReady().then(() => {
  const contents = new webContents.WebContents({ show: false });
  contents.on('console-message', (event, level, message) => {
    if (message !== 'looping')
      return;
    console.log(`renderer ${contents.mainFrame.osProcessId}`);
    process.exit(0);
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
