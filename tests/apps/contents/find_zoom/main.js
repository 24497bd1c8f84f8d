// Find in page counts the matches in the page's text and replies once, finally; zoom set on one
// page of a host follows to another page of that host and not to another host's; focus, audio
// muting and the page's own user agent.
const http = require('http');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<title>fruit</title><p>Apple banana apple</p><p>cherry APPLE apple pie</p>');
});

function found(contents) {
  return new Promise((resolve) => contents.once('found-in-page', (event, result) => resolve(result)));
}

function tryCall(call) {
  try {
    return `gave ${JSON.stringify(call())}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
}

app.whenReady().then(() => server.listen(0, '127.0.0.1', async () => {
  const port = server.address().port;
  const contents = new WebContents({ show: false });
  await contents.loadURL(`http://127.0.0.1:${port}/one`);

  for (const [text, options] of [['apple', undefined], ['apple', { matchCase: true }],
                                 ['pie', {}], ['durian', {}]]) {
    const reply = found(contents);
    const id = contents.findInPage(text, options);
    const result = await reply;
    console.log(`find ${text} ${JSON.stringify(options || null)}: id ${id}, reply ${result.requestId}` +
                ` matches ${result.matches} active ${result.activeMatchOrdinal} final ${result.finalUpdate}`);
  }
  console.log('find empty:', tryCall(() => contents.findInPage('')));
  console.log('find number:', tryCall(() => contents.findInPage(5)));
  const next = found(contents);
  console.log('find after the refusals: id', contents.findInPage('banana'), 'matches', (await next).matches);
  console.log('stop keep:', tryCall(() => contents.stopFindInPage('keepSelection')));
  console.log('stop bad:', tryCall(() => contents.stopFindInPage('forget')));

  // Zoom: one host's level, kept for the host.
  console.log('zoom at first:', contents.getZoomFactor(), contents.getZoomLevel());
  contents.setZoomFactor(1.5);
  console.log('zoom set:', contents.getZoomFactor().toFixed(3), contents.getZoomLevel().toFixed(3));
  const sameHost = new WebContents({ show: false });
  await sameHost.loadURL(`http://127.0.0.1:${port}/two`);
  const otherHost = new WebContents({ show: false });
  await otherHost.loadURL(`http://localhost:${port}/three`);
  console.log('same host follows:', sameHost.getZoomFactor().toFixed(3),
              '| other host:', otherHost.getZoomFactor().toFixed(3));
  sameHost.setZoomLevel(0);
  console.log('level 0 on the second page:', contents.getZoomFactor().toFixed(3));
  for (const factor of [0, -1, NaN, 'big'])
    console.log(`zoom factor ${String(factor)}:`, tryCall(() => contents.setZoomFactor(factor)));
  console.log('zoom unchanged:', contents.getZoomFactor().toFixed(3));

  // Audio and the agent.
  console.log('audio:', contents.isAudioMuted(), contents.isCurrentlyAudible());
  contents.setAudioMuted(true);
  console.log('muted:', contents.isAudioMuted(), '| other page:', sameHost.isAudioMuted());
  console.log('agent at first is the default:', contents.getUserAgent() === app.userAgentFallback);
  contents.setUserAgent('Brindlex-Find/2');
  console.log('agent set:', contents.getUserAgent());
  console.log('agent refused:', tryCall(() => contents.setUserAgent('x\nY: z')), contents.getUserAgent());
  console.log('same page:', contents.equal(contents), contents.equal(sameHost),
              tryCall(() => contents.equal({})));
  server.close();
  app.quit();
}));
