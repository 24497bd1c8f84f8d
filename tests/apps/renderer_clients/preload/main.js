// Pages with preload scripts: one that runs before the page's scripts, in the page's world and,
// for an isolated page, in the runtime's world (the page's scripts then do not see its global);
// one that throws and one that does not exist, where the page still loads and the main process
// hears the failure with the path. Prints what each page showed, in order; then quits.
const path = require('path');
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const page = `data:text/html,<title>-</title><script>
  document.title = document.title + ' | page sees ' + typeof fromPreload;
</script>`;

const cases = [
  { name: 'plain', preload: 'runs_first.js' },
  { name: 'isolated', preload: 'runs_first.js', contextIsolation: true },
  { name: 'throwing', preload: 'throws.js' },
  { name: 'missing', preload: 'no_such_preload.js' },
];

function show(text) {
  return text.split(__dirname).join('.');
}

function run({ name, preload, contextIsolation = false }) {
  return new Promise((resolve) => {
    const contents = new WebContents({
      show: false, contextIsolation, preload: path.join(__dirname, preload),
    });
    const heard = [];
    contents.on('console-message', (event, level, message) => {
      if (message.startsWith('Unable to load preload script'))
        heard.push(`level ${level}: ${show(message.split('\n').slice(0, 2).join(' / '))}`);
    });
    contents.on('did-finish-load', () => {
      console.log(`${name}: ${contents.getTitle()}`);
      for (const line of heard)
        console.log(`${name} heard ${line}`);
      resolve();
    });
    contents.loadURL(page);
  });
}

app.whenReady().then(async () => {
  for (const testCase of cases)
    await run(testCase);
  app.quit();
});
