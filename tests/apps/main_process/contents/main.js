// Makes a contents object, loads a page into it and prints the events it hears, in order; then
// destroys it and ends.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents, fromId, getAllWebContents } = process._linkedBinding('brindlex_web_contents');

const seen = new Set();
function print(line) { console.log(line); }

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  const id = contents.id;
  print(`id ${contents.id} found ${fromId(contents.id) === contents} all ${getAllWebContents().length}`);
  for (const name of ['did-start-loading', 'did-start-navigation', 'did-navigate', 'page-title-updated',
                      'dom-ready', 'did-finish-load', 'did-stop-loading']) {
    contents.on(name, (event, ...args) => {
      if (name === 'did-start-navigation')
        print(`${name} main=${event.isMainFrame} same=${event.isSameDocument}`);
      else if (name === 'page-title-updated')
        print(`${name} ${args[0]}`);
      else
        print(name);
    });
  }
  contents.on('did-stop-loading', () => {
    print(`title ${contents.getTitle()} frame ${contents.mainFrame.url === contents.getURL()}`);
    contents.on('destroyed', () => {
      print(`destroyed ${contents.isDestroyed()} found ${fromId(id) === undefined}`);
      app.quit();
    });
    contents.destroy();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
