// A page clicks a link of a scheme only the system can open: the page stays where it is, and the
// session's request handler is asked for openExternal with the URL; it refuses, so nothing is
// opened.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const permissions = process._linkedBinding('brindlex_session_permissions');

permissions.setPermissionRequestHandler((contents, permission, callback, details) => {
  console.log(`${permission} ${details.externalURL} main=${details.isMainFrame}`);
  callback(false);
  setTimeout(() => {
    console.log(`still at ${path.basename(contents.getURL())}`);
    app.quit();
  }, 100);
});

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
