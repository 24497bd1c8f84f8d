// loadURL's options reach the request: the referrer (as a URL text and as a record), the user
// agent, extra headers and a post body; a data: URL with a base URL shows as the base URL.
const http = require('http');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const server = http.createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => { body += chunk; });
  request.on('end', () => {
    const agent = request.headers['user-agent'];
    const seen = [request.method, agent === app.userAgentFallback ? 'the default agent' : agent, request.headers.referer || '-',
                  request.headers['x-one'] || '-', request.headers['x-two'] || '-', body || '-'];
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(`<title>${seen.join(' | ')}</title>`);
  });
});

app.whenReady().then(() => server.listen(0, '127.0.0.1', async () => {
  const base = `http://127.0.0.1:${server.address().port}/`;
  const contents = new WebContents({ show: false });
  for (const [label, options] of [
    ['plain', {}],
    ['referrer text', { httpReferrer: 'http://referrer.test/from' }],
    ['referrer record', { httpReferrer: { url: 'http://referrer.test/record', policy: 'unsafe-url' } }],
    ['agent and headers', { userAgent: 'Brindlex-Test/1', extraHeaders: 'X-One: 1\nX-Two: 2' }],
    ['post body', { postData: [{ type: 'rawData', bytes: Buffer.from('a=1&') },
                               { type: 'rawData', bytes: Buffer.from('b=2') }] }],
  ]) {
    await contents.loadURL(base + label.replace(/ /g, '-'), options);
    console.log(`${label}: ${contents.getTitle()}`);
  }
  console.log('user agent kept:', contents.getUserAgent());
  await contents.loadURL('data:text/html,<title>with a base</title>',
                         { baseURLForDataURL: 'http://base.test/dir/' });
  console.log('data with a base:', contents.getTitle(), contents.navigationHistory.getEntryAtIndex(
    contents.getActiveIndex()).url);
  server.close();
  app.quit();
}));
