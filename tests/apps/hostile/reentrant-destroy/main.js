// destroy() called again from the object's own teardown events, twice in a row, and after the
// application shut down, for every class with a destroy member: each object goes once, its
// events are heard once, and the process ends normally. Prints what it saw, then quits.
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');

const giveUp = setTimeout(() => {
  console.log('gave up');
  process.exit(1);
}, 20000);

// Each class: how to make one, and the events its teardown emits.
const classes = [
  ['contents', () => new WebContents({ show: false }), ['will-destroy', 'destroyed']],
  ['window', () => new BaseWindow({ show: false }), ['close', 'closed']],
];

// Each way of calling destroy() again; `object` is made, `listen` adds the listeners.
const reentries = [
  ['from each teardown event', (object, events) => {
    for (const event of events) object.on(event, () => object.destroy());
    object.destroy();
  }],
  ['twice in a row', (object) => {
    object.destroy();
    object.destroy();
  }],
];

const afterQuit = [];
// Destroying the last window must not end the run.
app.on('window-all-closed', () => {});

async function runCase(className, make, events, reentryName, reentry) {
  const object = make();
  const heard = [];
  for (const event of events) object.on(event, () => heard.push(event));
  reentry(object, events);
  await new Promise((resolve) => setTimeout(resolve, 200));
  console.log(`${className} ${reentryName}: heard ${heard.join(', ') || 'nothing'}, ` +
              `destroyed ${object.isDestroyed()}`);
}

app.whenReady().then(async () => {
  for (const [className, make, events] of classes) {
    for (const [reentryName, reentry] of reentries)
      await runCase(className, make, events, reentryName, reentry);
    afterQuit.push([className, make(), events]);
  }
  clearTimeout(giveUp);
  app.on('quit', () => {
    for (const [className, object, events] of afterQuit) {
      for (const event of events) object.on(event, () => object.destroy());
      object.destroy();
      object.destroy();
      console.log(`${className} after quit: destroyed ${object.isDestroyed()}`);
    }
  });
  app.quit();
});
