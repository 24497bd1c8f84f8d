// The certificate-error callback of a server whose certificate no root vouches for (the
// certificate app's server.pem), answered with values that are not booleans, however truthy, and
// let go unanswered: each throws or waits, and the load is denied without a request reaching the
// server; only `true` lets the page load. Run with the engine flag --expose-gc. Prints what the
// main script saw, then quits.
const fs = require('fs');
const https = require('https');
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);
const fixtures = path.join(__dirname, '..', 'certificate');
let requests = 0;
const server = https.createServer({
  cert: fs.readFileSync(path.join(fixtures, 'server.pem')),
  key: fs.readFileSync(path.join(fixtures, 'server.key')),
}, (request, response) => {
  ++requests;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end('<p>secure</p>');
});

// Each answer, as the listener gives it; `undefined` lets the callback go.
const answers = [
  ['the text no', (callback) => callback('no')],
  ['the text yes', (callback) => callback('yes')],
  ['an empty object', (callback) => callback({})],
  ['the number 1', (callback) => callback(1)],
  ['let go', undefined],
  ['true', (callback) => callback(true)],
];
let current;
let collecting;
app.on('certificate-error', (event, contents, url, error, certificate, callback) => {
  event.preventDefault();
  const [name, answer] = current;
  if (!answer) {
    // Collected at some collection after this listener returns, not always the first.
    collecting = setInterval(() => global.gc(), 20);
    return;
  }
  try {
    answer(callback);
    console.log(`${name}: answered`);
  } catch (error) {
    console.log(`${name}: ${error.name}: ${error.message}`);
  }
});

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-fail-load', (event, code, description) => resolve(`failed: ${description}`));
    page.once('did-finish-load', () => resolve('loaded'));
    page.loadURL(url);
  });
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const page = new WebContents({ show: false });
  for (const answer of answers) {
    current = answer;
    const outcome = await load(page, `https://localhost:${server.address().port}/`);
    clearInterval(collecting);
    console.log(`  ${outcome}, requests the server saw: ${requests}`);
  }
  clearTimeout(giveUp);
  server.close();
  app.quit();
});
