// A page's debugger: attach, evaluate in the page, pause at a debugger statement and at a
// breakpoint, read locals of the paused frame, resume; the page's document through DOM; the
// errors of a debugger used wrongly; a detach with a command waiting; the page going.
const path = require('path');
const { pathToFileURL } = require('url');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const line = (...parts) => console.log(parts.join(' '));
const failure = (promise) => promise.then(() => 'resolved', (error) => `rejected: ${error.message}`);

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  await contents.loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href);
  const debugger_ = contents.debugger;
  line('same object:', debugger_ === contents.debugger, 'attached:', debugger_.isAttached());
  debugger_.attach('1.3');
  line('attached:', debugger_.isAttached());

  const evaluated = await debugger_.sendCommand('Runtime.evaluate', { expression: '6 * 7' });
  line('evaluate:', evaluated.result.type, evaluated.result.value);
  const title = await debugger_.sendCommand('Runtime.evaluate', {
    expression: 'document.title + " " + document.getElementById("greeting").textContent',
  });
  line('page state:', title.result.value);
  const thrown = await debugger_.sendCommand('Runtime.evaluate', { expression: 'nope()' });
  line('exception:', thrown.exceptionDetails.exception.className);

  // The page's console reaches the script engine's inspector.
  const consoleCall = new Promise((resolve) => debugger_.on('message', (event, method, params) => {
    if (method === 'Runtime.consoleAPICalled')
      resolve(params);
  }));
  await debugger_.sendCommand('Runtime.enable');
  await debugger_.sendCommand('Runtime.evaluate', { expression: 'console.warn("from the page", 42)' });
  const call = await consoleCall;
  line('console:', call.type, call.args.map((arg) => arg.value).join(' '));

  // Pauses: each one reads a local of the paused frame and resumes.
  const pauses = [];
  debugger_.on('message', async (event, method, params, sessionId) => {
    if (method !== 'Debugger.paused')
      return;
    const frame = params.callFrames[0];
    const local = await debugger_.sendCommand('Debugger.evaluateOnCallFrame', {
      callFrameId: frame.callFrameId,
      expression: frame.functionName === 'add' ? 'sum' : 'factor * value',
    });
    pauses.push(`${params.reason} in ${frame.functionName} line ${frame.location.lineNumber}: ` +
                `${local.result.value} (hit ${params.hitBreakpoints.length}) session "${sessionId}"`);
    await debugger_.sendCommand('Debugger.resume');
  });
  const enabled = await debugger_.sendCommand('Debugger.enable');
  line('debugger enabled:', typeof enabled.debuggerId);
  const statement = await debugger_.sendCommand('Runtime.evaluate', { expression: 'add(2, 3)' });
  line('after the debugger statement:', statement.result.value);
  const breakpoint = await debugger_.sendCommand('Debugger.setBreakpointByUrl', {
    lineNumber: 7,
    url: pathToFileURL(path.join(__dirname, 'lib.js')).href,
  });
  line('breakpoint set:', breakpoint.locations.length);
  const broken = await debugger_.sendCommand('Runtime.evaluate', { expression: 'scale(4)' });
  line('after the breakpoint:', broken.result.value);
  for (const pause of pauses)
    line('paused:', pause);
  await debugger_.sendCommand('Debugger.disable');

  // The page's document.
  const documentNode = await debugger_.sendCommand('DOM.getDocument', { depth: -1 });
  const html = documentNode.root.children.find((node) => node.nodeName === 'HTML');
  line('document:', documentNode.root.nodeName, html.localName, html.childNodeCount);
  const found = await debugger_.sendCommand('DOM.querySelector', {
    nodeId: documentNode.root.nodeId,
    selector: '.hello',
  });
  const outer = await debugger_.sendCommand('DOM.getOuterHTML', { nodeId: found.nodeId });
  line('outer html:', outer.outerHTML);

  // Errors.
  for (const [label, call] of [
    ['unknown method', () => debugger_.sendCommand('Nope.nothing')],
    ['not a string', () => debugger_.sendCommand(42)],
    ['empty session', () => debugger_.sendCommand('Runtime.evaluate', {}, '')],
    ['unknown session', () => debugger_.sendCommand('Runtime.evaluate', {}, 'nobody')],
    ['bad params', () => debugger_.sendCommand('Runtime.evaluate', { expression: 7 })],
  ]) {
    line(`${label}:`, await failure(call()));
  }
  const numeric = await debugger_.sendCommand('Runtime.evaluate', { expression: '"x"' }, 5);
  line('numeric session id ignored:', numeric.result.value);
  try {
    debugger_.attach();
  } catch (error) {
    line('attach twice:', error.name, error.message);
  }
  const other = new WebContents({ show: false });
  try {
    other.debugger.attach('9.9');
  } catch (error) {
    line('unknown version:', error.name, error.message);
  }

  // Detach with a command waiting: it is rejected, then the event.
  const events = [];
  debugger_.on('detach', (event, reason) => events.push(`detach: ${reason}`));
  const waiting = failure(debugger_.sendCommand('Runtime.evaluate', {
    expression: 'new Promise(() => {})',
    awaitPromise: true,
  }));
  debugger_.detach();
  events.push(`waiting ${await waiting}`);
  line(events.join(' | '));
  line('after detach:', debugger_.isAttached(), await failure(debugger_.sendCommand('Runtime.enable')));

  // Attached again, the ids go on; the page going detaches.
  debugger_.attach();
  const again = await debugger_.sendCommand('Runtime.evaluate', { expression: '1 + 1' });
  line('attached again:', again.result.value);
  const gone = new Promise((resolve) => debugger_.once('detach', (event, reason) => resolve(reason)));
  contents.destroy();
  line('page gone:', await gone, debugger_.isAttached());
  app.quit();
});
