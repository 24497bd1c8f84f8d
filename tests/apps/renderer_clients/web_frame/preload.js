// Runs in the runtime's isolated world and controls its frame through `thisFrame`: script runs
// in the main world and in another isolated world, style sheets, the frame tree, preferences,
// zoom, and what refused calls throw or reject with. Each outcome goes to the main process, one
// at a time so that their order holds.
const { ipc, thisFrame: frame } = require('brindlex');
const report = (...args) => ipc.send(false, 'report', args);
const errorOf = (call) => {
  try {
    call();
    return 'none';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const outcome = (promise) =>
  promise.then((value) => ['resolved', value], (error) => ['rejected', error instanceof Error, error.message]);

window.addEventListener('load', async () => {
  report('main world title', await outcome(frame.executeJavaScript('document.title')));
  const made = await frame.executeJavaScript('({ made: pageValue, list: [1, 2] })');
  report('main world object', made, Object.getPrototypeOf(made) === Object.prototype,
         Array.isArray(made.list));
  let heard;
  const failed = await outcome(frame.executeJavaScript('throw new Error("no")', (result, error) => {
    heard = [result, error.message];
  }));
  report('main world throws', failed, heard);

  report('isolated world', await outcome(frame.executeJavaScriptInIsolatedWorld(42, [
    { code: 'globalThis.inWorld = 7;' }, { code: '({ seen: inWorld, page: typeof pageValue })' },
  ])), await frame.executeJavaScript('typeof inWorld'));
  report('asynchronous', await outcome(frame.executeJavaScriptInIsolatedWorld(42, [{ code: 'inWorld * 2' }],
                                                                             false, 'asynchronous')));
  report('no code', await outcome(frame.executeJavaScriptInIsolatedWorld(42, [{ code: '1' }, {}])));
  report('bad world list', errorOf(() => frame.executeJavaScriptInIsolatedWorld(42, 'nothing')));
  report('world info', errorOf(() => frame.setIsolatedWorldInfo(43, { csp: "script-src 'none'" })),
         errorOf(() => frame.setIsolatedWorldInfo(43, { name: 'tools', securityOrigin: 'file://' })));

  const key = frame.insertCSS('body { color: red }', { cssOrigin: 'user' });
  report('style sheet', typeof key, key.length > 0, errorOf(() => frame.removeInsertedCSS(key)));

  const child = frame.firstChild;
  report('tree', typeof frame.routingId, frame.parent, frame.top.routingId === frame.routingId,
         child.routingId === frame.findFrameByName('child').routingId,
         child.routingId === frame.getFrameForSelector('iframe').routingId,
         child.parent.routingId === frame.routingId, child.nextSibling,
         frame.findFrameByName('nobody'), frame.getFrameForSelector('p'),
         frame.findFrameByRoutingId(child.routingId).routingId === child.routingId,
         frame.getWebFrameId(window) === frame.routingId);
  report('preferences', frame.getWebPreference('contextIsolation'),
         frame.getWebPreference('isWebView'), frame.getWebPreference('unknown'));
  frame.setZoomLevel(1);
  report('zoom', frame.getZoomLevel(), Math.round(frame.getZoomFactor() * 100) / 100,
         errorOf(() => frame.setZoomFactor(0)));
  report('done');
});
