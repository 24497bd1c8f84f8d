// Logs the application's lifecycle events in order; the scenario (argv[2]) decides which
// listener prevents what and how the application ends.
const { app } = process._linkedBinding('brindlex_application');
const scenario = process.argv[2];
const prevented = new Set();

function log(name, event, ...args) {
  console.log([name, ...args.map((arg) => JSON.stringify(arg))].join(' '));
}

// The first time only: the scenario's second quit goes through.
function preventOnce(name, event) {
  if (scenario === `prevent-${name}` && !prevented.has(name)) {
    prevented.add(name);
    event.preventDefault();
    console.log(`${name} prevented`);
    setTimeout(() => app.quit(), 5);
  }
}

for (const name of ['will-finish-launching', 'ready', 'window-all-closed', 'quit']) {
  app.on(name, (event, ...args) => log(name, event, ...args));
}
app.on('before-quit', (event) => {
  log('before-quit', event);
  preventOnce('before-quit', event);
});
app.on('will-quit', (event) => {
  log('will-quit', event);
  preventOnce('will-quit', event);
});

app.whenReady().then(() => {
  console.log(`ready: ${app.isReady()}`);
  if (scenario === 'exit') {
    // From the main loop, which takes the code: before it runs, exit ends the process at once.
    setTimeout(() => app.exit(7), 20);
  } else {
    app.quit();
  }
});
