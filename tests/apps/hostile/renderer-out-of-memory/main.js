// A page fills its renderer's script heap (the command line keeps it small): the renderer is
// reported gone for want of memory, not as a crash, and the main process goes on. Prints what it
// heard, then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 60000);

app.whenReady().then(() => {
  const page = new WebContents({ show: false });
  page.on('render-process-gone', (event, details) => {
    console.log(`renderer gone: ${details.reason}`);
    clearInterval(keepAlive);
    clearTimeout(giveUp);
    app.quit();
  });
  page.loadURL('file://' + path.join(__dirname, 'page.html'));
});
