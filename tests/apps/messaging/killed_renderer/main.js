// The page's renderer is killed while the page waits in a synchronous send; the main process
// hears that the renderer went, answers the call it still holds (the answer goes nowhere) and
// quits normally.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const print = (line) => console.log(line);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false, preload: path.join(__dirname, 'preload.js') });
  let reply;
  contents.on('page-message-sync', (event, internal, channel) => {
    print(`sync ${channel}`);
    reply = event._replyChannel;
    process.kill(contents.mainFrame.osProcessId, 'SIGKILL');
  });
  contents.on('page-message', (event, internal, channel) => print(`message ${channel}`));
  contents.on('render-process-gone', (event, details) => {
    print(`gone ${details.reason}`);
    print(`late reply sent ${reply.sendReply('late')}, again ${reply.sendReply('again')}`);
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
