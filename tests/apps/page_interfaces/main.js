// Loads the page named by the last argument (one of the .html files here), whose script prints
// one line per case through the console; prints the page's lines and quits once it says "done".
// A line "display W H SCALE" from the page is a request: the screen becomes one display of that
// size and scale (the process runs with the display-changes test switch for such pages).
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const page = process.argv[process.argv.length - 1];
const keepAlive = setInterval(() => {}, 1000);
app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('console-message', (event, level, message) => {
    console.log(message);
    const display = /^display (\d+) (\d+) ([\d.]+)$/.exec(message);
    if (display) {
      const { setSingleDisplay } = process._linkedBinding('brindlex_display_testing');
      setSingleDisplay(Number(display[1]), Number(display[2]), Number(display[3]));
    }
    if (message === 'done') {
      clearInterval(keepAlive);
      app.quit();
    }
  });
  contents.loadURL('file://' + path.join(__dirname, page));
});
