// A page with an iframe and a fenced frame of the same document: both ask for the microphone and
// read its status. The application's handlers grant everything, and say when they are asked;
// the fenced frame is refused without them being asked.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const permissions = process._linkedBinding('brindlex_session_permissions');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const frameOf = (url) => new URL(url).searchParams.get('frame');
permissions.setPermissionRequestHandler((contents, permission, callback, details) => {
  console.log(`request handler: ${permission} for ${frameOf(details.requestingUrl)}`);
  callback(true);
});
permissions.setPermissionCheckHandler((contents, permission, origin, details) => {
  console.log(`check handler: ${permission}`);
  return true;
});

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  const lines = [];
  contents.on('console-message', (event, level, message) => {
    lines.push(message);
    if (lines.length < 4)
      return;
    // The two frames run side by side: their own lines in order, each frame's together.
    for (const frame of ['iframe', 'fenced'])
      lines.filter((line) => line.startsWith(frame)).forEach((line) => console.log(line));
    clearTimeout(giveUp);
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
