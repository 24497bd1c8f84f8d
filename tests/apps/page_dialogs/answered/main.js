// A page's alert, confirm and prompt, answered by this script through the test switch's
// message boxes; then the page's before-unload handler asks to stay: the first close keeps the
// page, the second one, whose will-prevent-unload listener prevents the default, lets it go.
// Prints one line per box and per event, in order; then the application quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { setMessageBoxAnswerer } = process._linkedBinding('brindlex_dialog_testing');

const print = (line) => console.log(line);

const answers = {
  two: 0,
  three: 1,
  five: { response: 0, checkboxChecked: true },
};
setMessageBoxAnswerer((box) => {
  print(`box ${box.message} [${box.buttons}] default ${box.defaultId} cancel ${box.cancelId}` +
        (box.checkboxLabel ? ` check box "${box.checkboxLabel}"` : ''));
  return answers[box.message] ?? 0;
});

app.whenReady().then(() => {
  const contents = new WebContents({ show: false, safeDialogs: true });
  let closes = 0;
  contents.on('console-message', (event, level, message) => {
    print(`page ${message}`);
    if (message === 'ready') {
      closes = 1;
      contents.close({ waitForBeforeUnload: true });
    }
  });
  contents.on('will-prevent-unload', (event) => {
    print(`will-prevent-unload ${closes}`);
    if (closes === 2)
      event.preventDefault();
  });
  contents.on('before-unload-fired', (event, proceed) => {
    print(`before-unload-fired ${proceed}`);
    if (!proceed) {
      closes = 2;
      contents.close({ waitForBeforeUnload: true });
    }
  });
  contents.on('destroyed', () => {
    print('destroyed');
    app.quit();
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
