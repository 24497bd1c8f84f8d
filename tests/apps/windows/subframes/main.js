// A page with two sub-frames, one of its own origin and one of an opaque one: each posts to the
// page, which answers through event.source; a target origin that is not the sub-frame's drops the
// answer. Prints what the page and its frames said, then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

// A page that never reports would leave the app running: give up, and show what came.
const giveUp = setTimeout(() => {
  console.log(`gave up with: ${JSON.stringify(said)}`);
  process.exit(1);
}, 20000);
// Every contents object stays referenced while the app runs.
const kept = [];
const said = [];
app.whenReady().then(() => {
  // The page and its frames are files that stand for one site: they message each other as one
  // origin.
  const page = new WebContents({ show: false, fileAccessFromFiles: true });
  kept.push(page);
  page.on('console-message', (event, level, message) => {
    said.push(message);
    if (said.filter((line) => line.startsWith('frame heard')).length < 2)
      return;
    for (const line of said.sort())
      console.log(line);
    clearTimeout(giveUp);
    app.quit();
  });
  page.loadURL('file://' + path.join(__dirname, 'page.html'));
});
