// Loads the page named by the last argument (one of the .html files here), whose script prints
// one line per case through the console; prints the page's lines and quits once it says "done".
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const page = process.argv[process.argv.length - 1];
const keepAlive = setInterval(() => {}, 1000);
app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('console-message', (event, level, message) => {
    console.log(message);
    if (message === 'done') {
      clearInterval(keepAlive);
      app.quit();
    }
  });
  contents.loadURL('file://' + path.join(__dirname, page));
});
