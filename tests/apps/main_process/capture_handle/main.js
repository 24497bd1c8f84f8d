// A page sets what its capturers may learn of it (a few settings it may not make throw in it);
// another page (of the default session, which keeps its data) captures it, through the application's
// display-media handler answering with the captured page's frame, and reads the handle.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const permissions = process._linkedBinding('brindlex_session_permissions');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

app.whenReady().then(() => {
  // Files of the one file:// origin, so that the captured page has an origin to expose.
  const captured = new WebContents({ show: false, fileAccessFromFiles: true });
  const capturer = new WebContents({ show: false });
  permissions.setDisplayMediaRequestHandler((request, callback) => {
    callback({ video: captured.mainFrame });
  });
  captured.on('console-message', (event, level, message) => {
    console.log(`captured page: ${message}`);
    if (message === 'configured')
      capturer.loadURL('file://' + path.join(__dirname, 'capturer.html'));
  });
  capturer.on('console-message', (event, level, message) => {
    console.log(`capturer: ${message}`);
    clearTimeout(giveUp);
    app.quit();
  });
  captured.loadURL('file://' + path.join(__dirname, 'captured.html'));
});
