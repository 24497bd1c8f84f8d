// Cookies of an in-memory session set from the script reach a loopback server with a page of the
// session's; the server's Set-Cookie comes back as a change event; the cookie object's queries,
// refusals and removal follow. Prints what it saw, then quits.
const http = require('http');
const { app, session, webContents } = require('brindlex');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

const changes = [];
let changeSeen = () => {};
function nextChange() {
  return new Promise((resolve) => { changeSeen = resolve; });
}

const server = http.createServer((request, response) => {
  console.log(`${request.url} carried: ${request.headers.cookie || '(none)'}`);
  response.writeHead(200, {
    'Content-Type': 'text/html',
    'Set-Cookie': 'served=from-server; Path=/; Max-Age=3600; HttpOnly',
  });
  response.end('<script>console.log("loaded")</script>');
});

function describe(cookie) {
  const keys = Object.keys(cookie).join(',');
  const expiry = 'expirationDate' in cookie ? ` expires in ~${
    Math.round((cookie.expirationDate - Date.now() / 1000) / 3600)}h` : '';
  return `${cookie.name}=${cookie.value} domain ${cookie.domain} hostOnly ${cookie.hostOnly} ` +
         `path ${cookie.path} secure ${cookie.secure} httpOnly ${cookie.httpOnly} ` +
         `session ${cookie.session} sameSite ${cookie.sameSite}${expiry} [${keys}]`;
}

async function refused(label, details) {
  try {
    await jar.set(details);
    console.log(`${label}: set`);
  } catch (error) {
    console.log(`${label}: ${error.message}`);
  }
}

let jar;

async function main() {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const chosen = session.fromPartition('cookie-jar');
  jar = chosen.cookies;
  jar.on('changed', (event, cookie, cause, removed) => {
    changes.push(`${cookie.name} ${cause} removed ${removed}`);
    changeSeen();
  });

  let changed = nextChange();
  await jar.set({ url: `${origin}/`, name: 'token', value: 'abc' });
  await changed;
  await jar.set({ url: `${origin}/`, name: 'kept', value: 'long', path: '/deep',
                  expirationDate: Date.now() / 1000 + 7200 });
  for (const cookie of await jar.get({}))
    console.log(`set from script: ${describe(cookie)}`);

  changed = nextChange();
  const page = new webContents.WebContents({ show: false, session: chosen });
  const loaded = new Promise((resolve) => page.once('console-message', resolve));
  page.loadURL(`${origin}/page`);
  await loaded;
  await changed;

  const names = (cookies) => cookies.map((cookie) => cookie.name).sort().join(' ') || '(none)';
  for (const [label, filter] of [
    ['all', {}],
    ['by name', { name: 'served' }],
    ['by domain', { domain: '127.0.0.1' }],
    ['by a domain that only ends the same', { domain: '27.0.0.1' }],
    ['session only', { session: true }],
    ['httpOnly only', { httpOnly: true }],
    ['a name that is no text is no criterion', { name: 7 }],
    ['by url', { url: `${origin}/deep/page` }],
    ['by a url elsewhere', { url: `${origin}/` }],
  ]) {
    console.log(`get ${label}: ${names(await jar.get(filter))}`);
  }

  await refused('no url', { name: 'a', value: 'b' });
  await refused('sameSite in capitals', { url: `${origin}/`, name: 'a', sameSite: 'LAX' });
  await refused('a public suffix domain',
                { url: 'http://shop.example.co.uk/', name: 'a', domain: 'co.uk' });
  await refused('another domain', { url: `${origin}/`, name: 'a', domain: 'other.example' });
  await refused('CR LF in the value', { url: `${origin}/`, name: 'a', value: 'b\r\nX-Injected: 1' });
  await refused('a name with =', { url: `${origin}/`, name: 'a=b', value: 'c' });
  await refused('secure over http', { url: `${origin}/`, name: 'a', secure: true });
  await refused('not a url', { url: 'no url at all', name: 'a' });
  await refused('a broken prefix', { url: `${origin}/`, name: '__Host-a', value: 'b' });
  console.log(`after refusals: ${names(await jar.get({}))}`);

  changed = nextChange();
  await jar.remove(`${origin}/`, 'token');
  await changed;
  await jar.remove(`${origin}/`, 'never-set');
  await jar.flushStore();
  console.log(`after removal: ${names(await jar.get({}))}`);

  for (const change of changes)
    console.log(`changed: ${change}`);
  await chosen.clearStorageData({ storages: ['Cookies'] });
  console.log(`after clearing cookies: ${names(await jar.get({}))}`);
  console.log(`default session untouched: ${names(await session.defaultSession.cookies.get({}))}`);
  clearTimeout(giveUp);
  server.close();
  app.quit();
}

app.whenReady().then(main).catch((error) => {
  console.log(`failed: ${error.stack}`);
  process.exit(1);
});
