// The main script of each page-platform application: loads the application's page.html in a
// hidden page, asks it for the failures of its checks (runChecks(), harness.js), prints them and
// "done", and quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

module.exports = function run(dir) {
  const keepAlive = setInterval(() => {}, 1000);
  const finish = () => {
    clearInterval(keepAlive);
    app.quit();
  };
  app.whenReady().then(() => {
    const contents = new WebContents({ show: false });
    contents.on('did-finish-load', async () => {
      try {
        for (const line of await contents.mainFrame.executeJavaScript('runChecks()'))
          console.log(line);
      } catch (e) {
        console.log(`the page's checks did not run: ${e.message || e}`);
      }
      console.log('done');
      finish();
    });
    contents.loadURL('file://' + path.join(dir, 'page.html'));
  });
};
