// Two pages with one preload, one of them with its isolation setting on. Each page's own script
// tells through its title whether it sees the preload's messaging object, which the preload leaves
// on its world's global: the isolated page's preload runs in the runtime's world, out of its
// reach. The main process's message reaches the preload either way. Prints what each page showed
// and heard; then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const page = 'file://' + path.join(__dirname, 'page.html');

app.whenReady().then(() => {
  const preload = path.join(__dirname, 'preload.js');
  const plain = new WebContents({ show: false, preload });
  const isolated = new WebContents({ show: false, contextIsolation: true, preload });
  let loaded = 0;
  const both = () => {
    if (++loaded < 2)
      return;
    console.log(`plain page sees ${plain.getTitle()}, isolated page sees ${isolated.getTitle()}`);
    isolated.mainFrame._send(false, 'to', 'to isolated');
    plain.mainFrame._send(false, 'to', 'to plain');
  };
  const heard = {};
  const hear = (name) => (event, internal, channel, args) => {
    heard[name] = args;
    if (Object.keys(heard).length === 2) {
      console.log(`plain page heard: ${heard.plain}, isolated page heard: ${heard.isolated}`);
      app.quit();
    }
  };
  plain.on('page-message', hear('plain'));
  isolated.on('page-message', hear('isolated'));
  plain.on('did-finish-load', both);
  isolated.on('did-finish-load', both);
  plain.loadURL(page);
  isolated.loadURL(page);
});
