// A page and the window it opened talk with postMessage(): the child writes first, the opener
// answers through event.source, once for the child's origin and once for another, which is
// dropped; then the opener closes the child. A second window opened with noopener has no
// opener. Prints what the pages said, then quits.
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
const said = { opener: [], child: [], unlinked: [] };
let closed = false;
function maybeReport() {
  if (!closed || said.unlinked.length === 0)
    return;
  for (const name of ['opener', 'child', 'unlinked'])
    console.log(`${name}: ${said[name].join(' | ')}`);
  clearTimeout(giveUp);
  app.quit();
}

app.whenReady().then(() => {
  const opener = new WebContents({ show: false });
  kept.push(opener);
  opener.on('did-create-window', (event, child, disposition, gesture, x, y, w, h, url, name) => {
    kept.push(child);
    const page = name || 'unlinked';
    child.on('console-message', (event, level, message) => {
      said[page].push(message);
      maybeReport();
    });
    child.on('close', () => {
      said.child.push('(closed by its opener)');
      closed = true;
      maybeReport();
    });
  });
  opener.on('console-message', (event, level, message) => said.opener.push(message));
  opener.once('did-finish-load', async () => {
    await opener.mainFrame.executeJavaScript('openUnlinked()', true);
    await opener.mainFrame.executeJavaScript('openChild()', true);
  });
  opener.loadURL('file://' + path.join(__dirname, 'opener.html'));
});
