// A page embeds the same document in an iframe and in a fenced frame. The fenced frame's window is
// the top of a tree of its own (its top and parent are itself, it has no frame element), and the
// embedder does not count it among its frames. Prints what each document saw, in a fixed order,
// then quits.
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false, fileAccessFromFiles: true });
  const lines = [];
  contents.on('console-message', (event, level, message) => {
    lines.push(message);
    if (lines.length < 3)
      return;
    for (const who of ['iframe', 'fenced', 'embedder'])
      lines.filter((line) => line.startsWith(who)).forEach((line) => console.log(line));
    clearTimeout(giveUp);
    app.quit();
  });
  contents.loadURL(`file://${path.join(__dirname, 'page.html')}`);
});
