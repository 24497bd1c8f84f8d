// Navigates one page through three documents and moves through its history: back, forward, to an
// index and an offset, moves out of range, the history object's entries, clearing, reloading; a
// load that never starts and one that a move through the history is still making.
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const pageUrl = (n) => 'file://' + path.join(__dirname, `page${n}.html`);
const name = (url) => path.basename(url);

function nextLoad(contents) {
  return new Promise((resolve) => contents.once('did-finish-load', resolve));
}

function state(contents) {
  return `${name(contents.getURL())} "${contents.getTitle()}" index ${contents.getActiveIndex()}` +
    ` of ${contents.length()} back ${contents.canGoBack()} forward ${contents.canGoForward()}`;
}

app.whenReady().then(async () => {
  const contents = new WebContents({ show: false });
  for (const n of [1, 2, 3])
    await contents.loadURL(pageUrl(n));
  console.log('loaded:', state(contents));

  for (const [label, move] of [
    ['back', () => contents.goBack()],
    ['forward', () => contents.goForward()],
    ['index 0', () => contents.goToIndex(0)],
    ['offset 2', () => contents.goToOffset(2)],
    ['offset -1', () => contents.goToOffset(-1)],
  ]) {
    const loaded = nextLoad(contents);
    move();
    await loaded;
    console.log(`${label}:`, state(contents));
  }

  // Out of range: nothing moves, and the questions answer false.
  const before = state(contents);
  const refused = [];
  for (const index of [-1, 3, 100])
    refused.push(`index ${index} ${contents.canGoToIndex(index)}`);
  for (const offset of [2, -2])
    refused.push(`offset ${offset} ${contents.canGoToOffset(offset)}`);
  contents.goToIndex(-1);
  contents.goToIndex(3);
  contents.goToOffset(5);
  contents.goToOffset(-5);
  await new Promise((resolve) => setTimeout(resolve, 100));
  console.log('out of range:', refused.join(', '), '| unmoved', state(contents) === before,
              'loading', contents.isLoading());

  const history = contents.navigationHistory;
  console.log('history object:', history === contents.navigationHistory, history.length(),
              history.getActiveIndex(), JSON.stringify(history.getAllEntries().map(
                (entry) => [name(entry.url), entry.title])),
              JSON.stringify(history.getEntryAtIndex(3)), JSON.stringify(history.getEntryAtIndex(-1)));

  const reloaded = nextLoad(contents);
  contents.reload();
  await reloaded;
  console.log('reload:', state(contents));
  const reloadedAgain = nextLoad(contents);
  contents.reloadIgnoringCache();
  await reloadedAgain;
  console.log('reload ignoring cache:', state(contents));

  history.clear();
  console.log('cleared:', state(contents));

  // A load that never starts: the event and the rejection.
  contents.once('did-fail-load', (event, code, description, url, isMainFrame) =>
    console.log('did-fail-load:', code, description, url, isMainFrame));
  await contents.loadURL('not a url').catch((error) =>
    console.log('rejected:', error.errno, error.code, error.url));
  console.log('after the invalid URL:', state(contents));

  // A load while a move through the history is under way is refused.
  await contents.loadURL(pageUrl(1));
  const back = nextLoad(contents);
  contents.goBack();
  contents.once('did-fail-load', (event, code) => console.log('during the move: did-fail-load', code));
  await contents.loadURL(pageUrl(3)).catch((error) => console.log('during the move: rejected', error.errno));
  await back;
  console.log('after the move:', state(contents));

  // Bad arguments.
  for (const [label, call] of [
    ['no url', () => contents.loadURL()],
    ['options not an object', () => contents.loadURL(pageUrl(1), 5)],
    ['bad header line', () => contents.loadURL(pageUrl(1), { extraHeaders: 'no colon here' })],
    ['bad post data', () => contents.loadURL(pageUrl(1), { postData: 'text' })],
    ['agent with a line break', () => contents.loadURL(pageUrl(1), { userAgent: 'a\r\nX-Evil: 1' })],
  ]) {
    try {
      call();
      console.log(`${label}: no error`);
    } catch (error) {
      console.log(`${label}: ${error.name}: ${error.message}`);
    }
  }
  app.quit();
});
