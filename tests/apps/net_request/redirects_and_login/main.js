// Redirects in each mode and login questions, against a loopback server: each case of the table
// runs after the one before closed and prints what its request saw. Then quits.
const http = require('http');
const { app, netUtilities: net } = require('brindlex');

const kGoodAuthorization = `Basic ${Buffer.from('ada:secret').toString('base64')}`;

const server = http.createServer((req, res) => {
  const reply = (status, headers, body = '') => { res.writeHead(status, headers); res.end(body); };
  req.resume();
  req.on('end', () => {
    switch (req.url) {
      case '/hop': return reply(302, { Location: '/final' });
      case '/see-other': return reply(303, { Location: '/final' });
      case '/final': return reply(200, { 'Content-Type': 'text/plain' }, `${req.method} final`);
      case '/private':
        if (req.headers.authorization === kGoodAuthorization)
          return reply(200, {}, 'welcome ada');
        return reply(401, { 'WWW-Authenticate': 'Basic realm="Staff"' }, 'who are you?');
      default: return reply(404, {}, 'missing');
    }
  });
});

const base = () => `http://127.0.0.1:${server.address().port}`;

const cases = [
  { name: 'follow', options: { path: '/hop' } },
  { name: 'post 303 follow', options: { method: 'POST', path: '/see-other' }, body: 'form=1' },
  { name: 'error mode', options: { path: '/hop', redirect: 'error' } },
  { name: 'manual, not followed', options: { path: '/hop', redirect: 'manual' } },
  { name: 'manual, followed', options: { path: '/hop', redirect: 'manual' }, follow: true },
  { name: 'login answered', options: { path: '/private' }, login: ['ada', 'secret'] },
  { name: 'login wrong then declined', options: { path: '/private' }, login: ['ada', 'nope'] },
  { name: 'login declined', options: { path: '/private' }, login: [] },
  { name: 'login without listener', options: { path: '/private' } },
  { name: 'not found', options: { path: '/nothing' } },
  { name: 'refused', options: { url: 'http://127.0.0.1:1/' } },
];

function run(testCase) {
  const { name, options, body, follow, login } = testCase;
  const request = net.request({ url: options.url ?? `${base()}${options.path}`, ...options });
  const seen = [];
  request.on('redirect', (status, method, url) => {
    seen.push(`redirect ${status} ${method} ${new URL(url).pathname}`);
    if (follow)
      request.followRedirect();
  });
  if (login) {
    let asked = 0;
    request.on('login', (info, callback) => {
      seen.push(`login ${info.scheme} "${info.realm}" ${info.isProxy ? 'proxy' : 'server'}`);
      // The second question of a wrong answer is declined.
      if (++asked > 1)
        return callback();
      callback(...login);
    });
  }
  request.on('response', (response) => {
    let text = '';
    response.on('data', (chunk) => { text += chunk; });
    response.on('end', () => seen.push(`response ${response.statusCode} "${text}"`));
  });
  request.on('error', (error) => seen.push(`error ${error.message}`));
  request.on('close', () => {
    console.log(`${name}: ${seen.join('; ')}`);
    next();
  });
  request.end(body);
}

function next() {
  const testCase = cases.shift();
  if (!testCase) {
    server.close();
    return app.quit();
  }
  run(testCase);
}

app.whenReady().then(() => server.listen(0, '127.0.0.1', next));
