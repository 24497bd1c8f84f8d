// What a page belongs to, as its contents object tells: its session, the page that embeds it (a
// webview attached into a frame of its embedder), the page that shows its DevTools, the frame
// that opened it; and the renderer's network settings with their range checks.
const { app, session } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

function tryCall(call) {
  try {
    const result = call();
    return result === undefined ? 'ok' : JSON.stringify(result);
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
}

app.whenReady().then(async () => {
  const plain = new WebContents({ show: false });
  const partitioned = new WebContents({ show: false, partition: 'relations' });
  console.log('sessions:', plain.session === session.defaultSession,
              partitioned.session === session.fromPartition('relations'),
              plain.session !== partitioned.session);
  console.log('a plain page:', plain.hostWebContents, plain.devToolsWebContents, plain.opener);

  await plain.loadURL('data:text/html,<title>host</title><iframe src="about:blank"></iframe>');
  const guest = new WebContents({ type: 'webview', embedder: plain });
  guest.on('did-attach', () => console.log('guest: did-attach'));
  const frame = plain.mainFrame.frames[0];
  guest.attachToIframe(plain, frame.routingId);
  console.log('guest attached: host is the embedder', guest.hostWebContents === plain);
  const other = new WebContents({ show: false });
  other.on('did-attach', () => console.log('other: did-attach (not expected)'));
  other.attachToIframe(plain, frame.routingId);
  console.log('a page that is no webview:', other.hostWebContents);

  plain.openDevTools();
  const front = plain.devToolsWebContents;
  console.log('DevTools page:', front !== null && front.getType(), front !== plain);
  plain.closeDevTools();

  console.log('IP policy at first:', JSON.stringify(plain.getWebRTCIPHandlingPolicy()));
  plain.setWebRTCIPHandlingPolicy('default_public_interface_only');
  console.log('IP policy set:', plain.getWebRTCIPHandlingPolicy());
  console.log('port range at first:', JSON.stringify(plain.getWebRTCUDPPortRange()));
  for (const range of [{ min: 1000, max: 2000 }, { min: 0, max: 0 }, { min: 0, max: 10 },
                       { min: 1, max: 70000 }, { min: 10, max: 5 }, { min: -1, max: 5 },
                       { min: 5 }, 'ports']) {
    console.log(`port range ${JSON.stringify(range)}:`, tryCall(() => plain.setWebRTCUDPPortRange(range)),
                '->', JSON.stringify(plain.getWebRTCUDPPortRange()));
  }
  console.log('no definition panel:', tryCall(() => plain.showDefinitionForSelection()));
  app.quit();
});
