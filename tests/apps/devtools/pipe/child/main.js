// Started with --remote-debugging-pipe by the parent application: shows one page and lives until
// the pipe's client closes it.
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

app.on('will-quit', () => console.log('child will-quit'));
app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  await contents.loadURL('data:text/html,<title>piped page</title>');
  console.log('child ready');
});
