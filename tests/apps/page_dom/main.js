// Loads the page named on the command line (pages/NAME.html), whose checks each print one line
// to the console, and prints those lines once the page says "done"; then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const name = process.argv[process.argv.length - 1];
const keepAlive = setInterval(() => {}, 1000);
const said = [];
const giveUp = setTimeout(() => {
  console.log(`gave up with: ${JSON.stringify(said)}`);
  process.exit(1);
}, 20000);
const kept = [];
app.whenReady().then(() => {
  // The pages and their frames are files that stand for one site: they reach each other as one
  // origin.
  const page = new WebContents({ show: false, fileAccessFromFiles: true });
  kept.push(page);
  page.on('console-message', (event, level, message) => {
    if (message !== 'done') {
      said.push(message);
      return;
    }
    for (const line of said)
      console.log(line);
    clearInterval(keepAlive);
    clearTimeout(giveUp);
    app.quit();
  });
  page.loadURL('file://' + path.join(__dirname, 'pages', name + '.html'));
});
