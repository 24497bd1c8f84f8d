// A script run waits for its answer when the page's renderer is killed, and the application
// quits at once, before the main process has heard that the renderer went: the run's promise is
// still pending as the main process ends, and it ends normally.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const print = (line) => console.log(line);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  contents.on('did-finish-load', () => {
    contents.mainFrame
        .executeJavaScript('const end = Date.now() + 5000; while (Date.now() < end);')
        .then(() => print('the script finished'), (e) => print('rejected ' + e.message));
    process.kill(contents.mainFrame.osProcessId, 'SIGKILL');
    print('quitting');
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
