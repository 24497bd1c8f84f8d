// Two pages, one of them with its isolation setting on. Each page's own script tells through its
// title whether it sees the messaging hook, and answers the main process's message when it can:
// the isolated page's hook lives in the runtime's world, out of its reach. Prints what each page
// showed; then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const page = 'file://' + path.join(__dirname, 'page.html');

app.whenReady().then(() => {
  const plain = new WebContents({ show: false });
  const isolated = new WebContents({ show: false, contextIsolation: true });
  let loaded = 0;
  const both = () => {
    if (++loaded < 2)
      return;
    console.log(`plain page sees ${plain.getTitle()}, isolated page sees ${isolated.getTitle()}`);
    isolated.mainFrame._send(false, 'to isolated', null);
    plain.mainFrame._send(false, 'to plain', null);
  };
  plain.on('page-message', (event, internal, channel, args) => {
    console.log(`plain page heard: ${args}`);
    app.quit();
  });
  isolated.on('page-message', (event, internal, channel, args) =>
    console.log(`isolated page heard: ${args}`));
  plain.on('did-finish-load', both);
  isolated.on('did-finish-load', both);
  plain.loadURL(page);
  isolated.loadURL(page);
});
