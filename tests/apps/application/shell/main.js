// The application object's desktop-shell entries, each written and read back: protocol clients,
// login items, the recent-documents list, the user tasks and the jump list.
const { app } = process._linkedBinding('brindlex_application');
const fs = require('fs');
const path = require('path');

function show(label, value) {
  console.log(`${label}: ${JSON.stringify(value)}`);
}

// Protocol clients.
show('registered before', app.isDefaultProtocolClient('brindlex-shell-test'));
show('registered', app.setAsDefaultProtocolClient('brindlex-shell-test'));
show('registered after', app.isDefaultProtocolClient('brindlex-shell-test'));
show('registered with other arguments',
     app.isDefaultProtocolClient('brindlex-shell-test', process.execPath, ['--other']));
show('handler name', app.getApplicationNameForProtocol('brindlex-shell-test://x'));
show('removed', app.removeAsDefaultProtocolClient('brindlex-shell-test'));
show('registered after removal', app.isDefaultProtocolClient('brindlex-shell-test'));
show('handler name after removal', app.getApplicationNameForProtocol('brindlex-shell-test://x'));
show('a scheme that climbs', app.setAsDefaultProtocolClient('x\\..\\..\\Run'));
const unhandled = app.getApplicationInfoForProtocol('nobody-handles://x')
  .then((value) => show('info', value), (error) => show('info rejected', error.message));
// A program whose icon the test's icon theme has.
const program = path.join(process.cwd(), 'viewer.css');
app.setAsDefaultProtocolClient('brindlex-shell-icon', program);
const handled = app.getApplicationInfoForProtocol('brindlex-shell-icon://x').then(
  (value) => show('handled info', [value.name, value.path === program, value.icon.getSize()]),
  (error) => show('handled info rejected', error.message));

// Login items.
const options = { args: ['--hidden', 'two words'] };
app.setLoginItemSettings({ openAtLogin: true, enabled: false, ...options });
let settings = app.getLoginItemSettings(options);
show('at login', [settings.openAtLogin, settings.executableWillLaunchAtLogin]);
show('launch items', settings.launchItems.map(
  (item) => [item.path === process.execPath, item.args, item.scope, item.enabled]));
app.setLoginItemSettings({ openAtLogin: true, ...options });
show('enabled', app.getLoginItemSettings(options).executableWillLaunchAtLogin);
app.setLoginItemSettings({ openAtLogin: false });
settings = app.getLoginItemSettings(options);
show('after removal', [settings.openAtLogin, settings.launchItems.length]);

// Recent documents: a shortcut per document in the recent folder.
const document = path.join(process.cwd(), 'notes.txt');
fs.writeFileSync(document, 'notes');
app.addRecentDocument(document);
const shortcut = path.join(app.getPath('recent'), 'notes.txt.lnk');
show('recent shortcut', fs.readlinkSync(shortcut) === document);
app.clearRecentDocuments();
show('recent after clearing', fs.existsSync(shortcut));

// User tasks and the jump list.
const task = { program: process.execPath, args: '--new-window', title: 'New window' };
show('user tasks', app.setUserTasks([task]));
show('no user tasks', app.setUserTasks([]));
show('jump list', app.setJumpList([
  { type: 'tasks', items: [{ type: 'task', ...task }, { type: 'separator' }] },
  { type: 'recent' },
]));
show('a separator outside the tasks',
     app.setJumpList([{ type: 'custom', name: 'Mixed', items: [{ type: 'separator' }] }]));
show('a file of no registered type',
     app.setJumpList([{ type: 'custom', name: 'Files', items: [{ type: 'file', path: document }] }]));
show('jump-list settings', app.getJumpListSettings());
show('jump list removed', app.setJumpList(null));

// The emoji panel.
show('emoji panel', [app.isEmojiPanelSupported(), app.showEmojiPanel()]);

Promise.all([unhandled, handled]).then(() => app.quit());
