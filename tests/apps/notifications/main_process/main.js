// Notifications of the main script shown as toasts: what the toast document holds for the
// options (every text escaped), the user's clicks, replies, action buttons and dismissals from a
// thread of the system turned into the object's events, close() taking the toast off the screen
// or out of the history, failures, and the options the object keeps. Prints one line per step
// and quits.
const { app, notification } = require('brindlex');
const { Notification, isSupported } = notification;
const system = process._linkedBinding('brindlex_toast_testing');

const print = (line) => console.log(line);
const later = (ms = 30) => new Promise((resolve) => setTimeout(resolve, ms));
const lastToast = () => system.getToasts().slice(-1)[0];
const giveUp = setTimeout(() => { print('gave up'); process.exit(1); }, 20000);
app.on('quit', () => clearTimeout(giveUp));

function attempt(label, action) {
  try {
    print(`${label}: ${action()}`);
  } catch (error) {
    print(`${label}: ${error.name}: ${error.message}`);
  }
}

function listen(note, label) {
  for (const name of ['show', 'click', 'close', 'reply', 'action', 'failed']) {
    note.on(name, (event, detail) =>
      print(`${label} ${name}${detail === undefined ? '' : ` ${detail}`} ${typeof event.preventDefault}`));
  }
}

attempt('before ready', () => new Notification({ title: 'Too early' }));

app.whenReady().then(async () => {
  system.setPlatformUnavailable(true);
  print(`supported without toasts: ${isSupported()}`);
  system.setPlatformUnavailable(false);
  print(`supported: ${isSupported()} ${Notification.isSupported()}`);

  const copied = new Notification({ title: 'Copied', body: 'All files are there', silent: true, timeoutType: 'never' });
  listen(copied, 'copied');
  copied.show();
  let toast = lastToast();
  print(`toast ${toast.state} group ${toast.group} tag is a UUID ${/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(toast.tag)} app ${toast.applicationId}`);
  print(`xml ${toast.xml}`);
  print(`click answered ${system.click(toast.id)}`);
  await later();
  print(`after the click: ${lastToast().state}; again ${system.click(toast.id)}; close does ${copied.close()}`);

  const hostile = new Notification({ title: 'a < b & "c"', body: '</text><text>injected</text>' });
  hostile.show();
  toast = lastToast();
  print(`escaped ${toast.xml}`);
  print(`text elements ${toast.xml.split('<text').length - 1}`);
  hostile.close();

  const asking = new Notification({ title: 'Reply?', hasReply: true, replyPlaceholder: 'Your answer', actions: [{ type: 'button', text: 'Yes' }] });
  listen(asking, 'asking');
  asking.show();
  system.reply(lastToast().id, 'hello');
  await later();
  const choosing = new Notification({ title: 'Choose', actions: [{ type: 'button', text: 'Yes' }] });
  listen(choosing, 'choosing');
  choosing.show();
  system.chooseAction(lastToast().id, 0);
  await later();

  const dismissed = new Notification({ body: 'Only a body' });
  listen(dismissed, 'dismissed');
  dismissed.show();
  toast = lastToast();
  print(`one text ${toast.xml}`);
  system.dismiss(toast.id);
  await later();
  dismissed.close();
  print(`closed after the dismissal: ${lastToast().state} in history ${lastToast().inHistory}`);

  const closed = new Notification({ title: 'Closed by the app' });
  listen(closed, 'closed');
  closed.show();
  const first = lastToast();
  closed.show();
  const second = lastToast();
  print(`shown again: ${system.getToasts().find((t) => t.id === first.id).state} then ${second.state}, tags differ ${first.tag !== second.tag}`);
  closed.close();
  await later();
  print(`closed by the app: ${lastToast().state} in history ${lastToast().inHistory}`);

  const broken = new Notification({ title: 'Broken', toastXml: '<toast><visual>' });
  listen(broken, 'broken');
  const before = system.getToasts().length;
  broken.show();
  print(`broken shows nothing: ${system.getToasts().length === before}`);
  const own = new Notification({ title: 'ignored', silent: true, toastXml: '<toast launch="x"><visual><binding template="ToastGeneric"><text>Own &amp; only</text></binding></visual></toast>' });
  own.show();
  print(`own xml ${lastToast().xml}`);
  listen(own, 'own');
  system.fail(lastToast().id, 0x80070490 | 0);
  await later();
  own.close();

  const plain = new Notification();
  print(`defaults ${JSON.stringify([plain.title, plain.subtitle, plain.body, plain.silent, plain.hasReply, plain.timeoutType, plain.replyPlaceholder, plain.urgency, plain.sound, plain.actions, plain.closeButtonText, plain.toastXml])}`);
  plain.show();
  print(`placeholder ${lastToast().xml}`);
  plain.close();
  plain.body = 'Set later';
  plain.urgency = 'critical';
  plain.actions = [{ type: 'button', text: 'Open' }, { type: 'text' }];
  print(`set ${plain.body} ${plain.urgency} ${JSON.stringify(plain.actions)}`);
  attempt('actions without a type', () => { plain.actions = [{ text: 'No type' }]; });
  attempt('title of a number', () => { plain.title = 5; });
  print(`kept ${JSON.stringify(plain.actions)} "${plain.title}"`);
  const dropped = new Notification({ title: 7, actions: [{ type: 'button' }, { text: 'none' }], silent: 'yes' });
  print(`ill-typed options ${JSON.stringify([dropped.title, dropped.actions, dropped.silent])}`);
  attempt('show of another object', () => Notification.prototype.show.call({}));
  app.quit();
});
