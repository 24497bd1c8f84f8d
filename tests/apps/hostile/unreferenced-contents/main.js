// A contents object the main script keeps no reference to, whose page goes on loading from the
// main script's server: garbage collections leave the page and its object alone (their listeners
// still hear it); destroyed, the page goes with its events, and then the object can be collected.
// Run with the engine flag --expose-gc. Prints what it saw, then quits.
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents, getAllWebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 60000);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Whether `condition` comes true within `ms`: a loaded machine may take seconds for a reload.
async function within(ms, condition) {
  for (const end = Date.now() + ms; Date.now() < end; await pause(50)) {
    if (condition()) return true;
  }
  return condition();
}

let visits = 0;
const server = http.createServer((request, response) => {
  ++visits;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  // Back every 50 ms, for as long as the page lives.
  response.end('<script>setTimeout(() => location.reload(), 50)</script>');
});

// Answers once the page has loaded; the caller keeps nothing of the object.
function openUnreferenced(url) {
  const page = new WebContents({ show: false });
  const loaded = new Promise((resolve) => page.once('did-finish-load', () => {
    console.log('the page loaded');
    resolve();
  }));
  page.on('will-destroy', () => console.log('will-destroy'));
  page.on('destroyed', () => console.log('destroyed'));
  page.loadURL(url);
  return loaded;
}

app.whenReady().then(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  await openUnreferenced(`http://127.0.0.1:${server.address().port}/`);
  for (let i = 0; i < 3; ++i) {
    gc();
    await pause(100);
  }
  const before = visits;
  const stillLoads = await within(10000, () => visits > before);
  console.log(`after collections: the page still loads ${stillLoads}, ` +
              `contents objects ${getAllWebContents().length}`);
  const [found] = getAllWebContents();
  if (found) found.destroy();
  await pause(300);
  gc();
  const after = visits;
  await pause(300);
  console.log(`after destroy: the page loads ${visits > after}, ` +
              `contents objects ${getAllWebContents().length}`);
  server.close();
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
