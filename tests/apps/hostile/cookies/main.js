// What hostile servers do to a page's cookies, served from loopback addresses of the main script's
// own (each address is a site of its own). Prints what the servers saw, then quits.
//   no argument   one site sets 200 cookies at once; seventeen sites set 180 each; prefixed names
//                 that break their promise; an overflowing negative Max-Age; a frame's document
//   "persist"     a cookie with an expiry time, which the session keeps on disk
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

const keepAlive = setInterval(() => {}, 1000);
const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 60000);
const kept = [];

const carried = (request) => (request.headers.cookie ? request.headers.cookie.split('; ') : []);
const names = (request) => carried(request).map((pair) => pair.split('=')[0]);
const many = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix}${i}=${i}`);

const routes = {
  '/flood': () => many('c', 200),
  '/site': () => many('s', 180),
  '/prefixes': () => ['__Host-bare=1; Path=/', '__Secure-bare=1', '__host-lower=1; Path=/',
                      'plain=1'],
  '/expire-set': () => ['gone=1'],
  '/expire': () => ['gone=2; Max-Age=-99999999999999999999'],
  '/persist': () => ['kept=1; Max-Age=3600'],
};

let port = 0;
const seen = {};
function handle(request, response) {
  const path = request.url;
  seen[`${request.headers.host.split(':')[0]}${path}`] = request;
  const headers = { 'Content-Type': 'text/html' };
  if (routes[path]) headers['Set-Cookie'] = routes[path]();
  response.writeHead(200, headers);
  response.end(path === '/framed' ? '<iframe src="/frame"></iframe>' : '');
}

function load(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page.loadURL(url);
  });
}

const sites = Array.from({ length: 17 }, (_, i) => `127.0.0.${i + 2}`);
const servers = [];
function listen(host) {
  const server = http.createServer(handle);
  servers.push(server);
  return new Promise((resolve) => server.listen(port, host, () => resolve(server.address().port)));
}

async function hostile(page) {
  const at = (path, host = '127.0.0.1') => `http://${host}:${port}${path}`;
  await load(page, at('/flood'));
  await load(page, at('/count'));
  const flood = names(seen['127.0.0.1/count']);
  console.log(`one site set 200 at once: ${flood.length} come back, the newest ${flood.includes('c199')}, ` +
              `the oldest ${flood.includes('c0')}`);

  for (const site of sites) await load(page, at('/site', site));
  let total = 0;
  const counts = [];
  for (const site of sites) {
    await load(page, at('/count', site));
    const count = carried(seen[`${site}/count`]).length;
    total += count;
    counts.push(count);
  }
  console.log(`seventeen sites set 180 each: ${total} come back, per site ${counts.join(' ')}`);

  await load(page, at('/prefixes'));
  await load(page, at('/count'));
  console.log(`prefixed names over http: ${names(seen['127.0.0.1/count'])
                                              .filter((name) => !name.startsWith('c')).join(' ')}`);

  await load(page, at('/expire-set'));
  await load(page, at('/expire'));
  await load(page, at('/count'));
  console.log(`after an overflowing negative Max-Age: gone ${
      names(seen['127.0.0.1/count']).includes('gone') ? 'still sent' : 'expired'}`);

  await load(page, at('/framed'));
  await new Promise((resolve) => setTimeout(resolve, 200));
  console.log(`a frame's document carried: ${names(seen['127.0.0.1/frame']).includes('plain')}`);
}

app.whenReady().then(async () => {
  port = await listen('127.0.0.1');
  const page = new WebContents({ show: false });
  kept.push(page);
  if (process.argv.includes('persist')) {
    await load(page, `http://127.0.0.1:${port}/persist`);
    await load(page, `http://127.0.0.1:${port}/count`);
    console.log(`persist carried: ${carried(seen['127.0.0.1/count']).join('; ')}`);
  } else {
    for (const site of sites) await listen(site);
    await hostile(page);
  }
  for (const server of servers) server.close();
  clearInterval(keepAlive);
  clearTimeout(giveUp);
  app.quit();
});
