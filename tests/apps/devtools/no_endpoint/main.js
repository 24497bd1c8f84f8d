// Without the debugging port switch the application opens no endpoint.
const fs = require('fs');
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  await contents.loadURL('data:text/html,<title>quiet</title>');
  await new Promise((resolve) => setTimeout(resolve, 200));
  console.log('port file:', fs.existsSync(path.join(app.getPath('sessionData'), 'DevToolsActivePort')));
  app.quit();
});
