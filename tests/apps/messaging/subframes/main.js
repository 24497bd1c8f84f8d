// Two pages with a sub-frame each and one preload: one whose settings let sub-frames have the
// application's scripts (the preload, and through it messaging to the main process), one whose
// settings do not. Prints what each page's contents object heard once both loaded.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const heard = { allowed: [], refused: [] };
const logged = { allowed: [], refused: [] };
// Done once the allowed page's sub-frame has its answer and the other page has loaded: a
// sub-frame's messages travel on the same channel as its page's load report, so anything the
// refused sub-frame could send would have come before that report.
let allowedAnswered = false;
let refusedLoaded = false;
const maybeReport = () => {
  if (allowedAnswered && refusedLoaded && logged.allowed.length === 2 && logged.refused.length === 1)
    report();
};

function open(name, nodeInSubframes) {
  const contents = new WebContents({ show: false, nodeInSubframes,
                                     preload: path.join(__dirname, 'preload.js') });
  contents.on('page-message', (event, internal, channel, args) => {
    heard[name].push(`${channel}${event.frameId === contents.mainFrame.routingId ? '' : ' (sub)'}`);
    if (channel === 'sub-frame answer') {
      allowedAnswered = true;
      maybeReport();
    }
  });
  contents.on('page-invoke', (event) => event._replyChannel.sendReply('answered'));
  contents.on('page-message-sync', (event) => event._replyChannel.sendReply('answered'));
  contents.on('console-message', (event, level, message) => {
    logged[name].push(message);
    maybeReport();
  });
  contents.on('did-finish-load', () => {
    if (name === 'refused') {
      refusedLoaded = true;
      maybeReport();
    }
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
}

function report() {
  for (const name of ['allowed', 'refused'])
    console.log(`${name}: ${heard[name].sort().join(', ')}; ${logged[name].sort().join(', ')}`);
  app.quit();
}

app.whenReady().then(() => {
  open('allowed', true);
  open('refused', false);
});
