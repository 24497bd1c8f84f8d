// Session downloads from a server of this app's own on the loopback address: a 5 MiB file paused
// and resumed with a range request, one cancelled midway, one recreated from the half its file
// holds and resumed, one the server names with a path that climbs out of the download folder (a
// save dialog, answered by the platform's dialog user, chooses where it goes), one a listener
// prevents (the session lets go of it), and the arguments
// the download members refuse. Prints what it saw of each, then quits.
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { app, session } = require('brindlex');
const user = process._linkedBinding('brindlex_dialog_testing');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 40000);

const MiB = 1024 * 1024;
const body = Buffer.alloc(5 * MiB);
for (let i = 0; i < body.length; i++) body[i] = (i * 7) % 251;
const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const bodyDigest = digest(body);
const ETAG = '"v1"';

// What each request asked for, by path.
const asked = [];
const server = http.createServer((request, response) => {
  asked.push({ path: request.url, range: request.headers.range, ifRange: request.headers['if-range'],
               test: request.headers['x-test'] });
  if (request.url === '/named') {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream',
                              'Content-Disposition': 'attachment; filename="../../escape.bin"' });
    response.end('named body');
    return;
  }
  let start = 0;
  const range = /^bytes=(\d+)-$/.exec(request.headers.range || '');
  const headers = { 'Content-Type': 'application/octet-stream', ETag: ETAG, 'Accept-Ranges': 'bytes' };
  if (range && request.headers['if-range'] === ETAG) {
    start = Number(range[1]);
    headers['Content-Range'] = `bytes ${start}-${body.length - 1}/${body.length}`;
    headers['Content-Length'] = body.length - start;
    response.writeHead(206, headers);
  } else {
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
  }
  // In slices, a little apart, so that the download is under way for a while.
  let offset = start;
  const next = () => {
    if (offset >= body.length || response.destroyed) return response.end();
    const end = Math.min(offset + 64 * 1024, body.length);
    const more = response.write(body.subarray(offset, end));
    offset = end;
    if (more) setTimeout(next, 3);
    else response.once('drain', () => setTimeout(next, 3));
  };
  next();
});

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindlex-downloads-'));
const inFolder = (name) => path.join(folder, name);
const fileDigest = (file) => (fs.existsSync(file) ? digest(fs.readFileSync(file)) === bodyDigest : 'missing');

// The next download the session announces, handed to `handle`; resolves with what `handle` does.
function nextDownload(handle) {
  return new Promise((resolve) => {
    session.defaultSession.once('will-download', (event, item, contents) => resolve(handle(item, contents)));
  });
}
const done = (item) => new Promise((resolve) => item.once('done', (event, state) => resolve(state)));

async function pausedAndResumed(base) {
  const seen = nextDownload(async (item, contents) => {
    console.log(`announced: ${item.getState()} ${item.getURL() === `${base}/big`} ${item.getMimeType()} ` +
                `total ${item.getTotalBytes()} contents ${contents} name ${item.getFilename()}`);
    item.setSavePath(inFolder('big.bin'));
    let updates = 0;
    let pausedAt = -1;
    item.on('updated', (event, state) => {
      updates++;
      if (pausedAt < 0 && item.getReceivedBytes() >= MiB) {
        // Set first: pausing is itself an update, heard inside the call.
        pausedAt = item.getReceivedBytes();
        item.pause();
        console.log(`paused: ${item.isPaused()} can resume ${item.canResume()} state ${state}`);
        setTimeout(() => {
          console.log(`held while paused: ${item.getReceivedBytes() === pausedAt}`);
          item.resume();
          console.log(`resumed: ${item.isPaused()}`);
        }, 300);
      }
    });
    const state = await done(item);
    const resumed = asked.filter((request) => request.path === '/big')[1] || {};
    console.log(`done: ${state} ${item.getState()} ${item.getReceivedBytes()}/${item.getTotalBytes()} ` +
                `file intact ${fileDigest(inFolder('big.bin'))} progress events ${updates > 10} ` +
                `save path ${item.getSavePath() === inFolder('big.bin')} etag ${item.getETag()}`);
    console.log(`requests: first header ${asked[0].test} range ${asked[0].range}; ` +
                `resumed at the pause ${resumed.range === `bytes=${pausedAt}-`} if-range ${resumed.ifRange}`);
  });
  session.defaultSession.downloadURL(`${base}/big`, { headers: { 'X-Test': 'yes' } });
  await seen;
}

async function cancelledMidway(base) {
  const seen = nextDownload(async (item) => {
    item.savePath = inFolder('cancelled.bin');
    item.on('updated', () => {
      if (item.getReceivedBytes() > 0 && !item.isDone()) item.cancel();
    });
    const state = await done(item);
    console.log(`cancelled: ${state} ${item.getState()} can resume ${item.canResume()} ` +
                `partial file kept ${fs.existsSync(inFolder('cancelled.bin'))}`);
  });
  session.defaultSession.downloadURL(`${base}/big`);
  await seen;
}

async function prevented(base) {
  const seen = nextDownload(async (item) => {
    await new Promise((resolve) => setTimeout(resolve, 100));
    let state;
    try {
      state = item.getState();
    } catch (error) {
      state = `${error.name}: ${error.message}`;
    }
    console.log(`prevented: ${state}; save path still ${item.getSavePath() === inFolder('prevented.bin')} ` +
                `file ${fs.existsSync(inFolder('prevented.bin'))}`);
  });
  session.defaultSession.once('will-download', (event, item) => {
    item.setSavePath(inFolder('prevented.bin'));
    event.preventDefault();
  });
  session.defaultSession.downloadURL(`${base}/big`);
  await seen;
}

async function recreatedAndResumed(base) {
  const partial = inFolder('partial.bin');
  fs.writeFileSync(partial, body.subarray(0, MiB));
  const seen = nextDownload(async (item) => {
    console.log(`recreated: ${item.getState()} ${item.getReceivedBytes()}/${item.getTotalBytes()} ` +
                `can resume ${item.canResume()} save path ${item.getSavePath() === partial} ` +
                `chain ${JSON.stringify(item.getURLChain().map((url) => new URL(url).pathname))} ` +
                `start ${item.getStartTime()} etag ${item.getETag()}`);
    const finished = done(item);
    item.resume();
    const state = await finished;
    console.log(`recreated done: ${state} file intact ${fileDigest(partial)} ` +
                `asked from ${asked[asked.length - 1].range}`);
  });
  const returned = session.defaultSession.createInterruptedDownload({
    path: partial, urlChain: [`${base}/big`], mimeType: 'application/octet-stream',
    offset: MiB, length: body.length, eTag: ETAG, startTime: 1.5,
  });
  console.log(`createInterruptedDownload returned ${returned} before the announcement`);
  await seen;
}

async function namedByTheServer(base) {
  const downloads = inFolder('downloads');
  fs.mkdirSync(downloads);
  session.defaultSession.setDownloadPath(downloads);
  user.answerFileDialogs([{ filePaths: [path.join(downloads, 'chosen.bin')] }]);
  const seen = nextDownload(async (item) => {
    console.log(`named: ${item.getFilename()} save path "${item.getSavePath()}"`);
    const state = await done(item);
    const escaped = ['escape.bin', '../escape.bin'].filter((name) => fs.existsSync(path.join(downloads, name)));
    console.log(`named done: ${state} chosen ${item.getSavePath() === path.join(downloads, 'chosen.bin')} ` +
                `holds ${fs.readFileSync(path.join(downloads, 'chosen.bin'), 'utf8')} escaped [${escaped}]`);
  });
  session.defaultSession.downloadURL(`${base}/named`);
  await seen;
  for (const shown of user.shownDialogs()) console.log(`shown ${shown.kind} "${shown.text}"`);
}

function refusals(base) {
  const attempt = (label, action) => {
    try {
      action();
      console.log(`${label}: accepted`);
    } catch (error) {
      console.log(`${label}: ${error.name}: ${error.message}`);
    }
  };
  const ses = session.defaultSession;
  attempt('a number header', () => ses.downloadURL(`${base}/big`, { headers: { 'X-Count': 1 } }));
  attempt('not a url', () => ses.downloadURL('not a url'));
  attempt('nothing to recreate', () => ses.createInterruptedDownload({}));
  attempt('offset at the length', () => ses.createInterruptedDownload({
    path: inFolder('x.bin'), urlChain: [`${base}/big`], offset: 10, length: 10 }));
  attempt('a relative path', () => ses.createInterruptedDownload({
    path: 'x.bin', urlChain: [`${base}/big`], offset: 0, length: 10 }));
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  refusals(base);
  await pausedAndResumed(base);
  await cancelledMidway(base);
  await prevented(base);
  await recreatedAndResumed(base);
  await namedByTheServer(base);
  fs.rmSync(folder, { recursive: true, force: true });
  clearTimeout(giveUp);
  app.quit();
}).catch((error) => {
  console.log(`failed: ${error.stack}`);
  process.exit(1);
});
