// Renderers end while their pages wait: the first page's renderer ends when its contents object is
// destroyed, the second's when the application quits, each with an invoke the main script never
// answers. Prints what it saw; a renderer that faults on its way out shows in standard error.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const page = 'file://' + path.join(__dirname, 'page.html');
// Held, never used: a reply let go would answer the page.
const unanswered = [];

function open(name, whenWaiting) {
  const contents = new WebContents({ show: false, preload: path.join(__dirname, 'preload.js') });
  contents.on('page-invoke', (event, internal, channel) => {
    unanswered.push(event._replyChannel);
    console.log(`${name} invoked: ${channel}`);
  });
  contents.on('page-message', (event, internal, channel) => {
    console.log(`${name} said: ${channel}`);
    if (channel === 'waiting') whenWaiting(contents);
  });
  contents.on('render-process-gone', (event, details) =>
    console.log(`${name} renderer gone: ${details.reason}`));
  contents.on('console-message', (event, level, message) => console.log(`${name} console: ${message}`));
  contents.loadURL(page);
  return contents;
}

app.whenReady().then(() => {
  open('first', (first) => {
    first.on('destroyed', () => {
      console.log('first destroyed');
      open('second', () => {
        clearInterval(keepAlive);
        clearTimeout(giveUp);
        app.quit();
      });
    });
    first.destroy();
  });
});
