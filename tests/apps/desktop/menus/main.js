// Menus from templates: a context menu popped up over a window at a point, its items chosen as a
// user would (a click handler runs with the window; a check box toggles; a radio group keeps one
// item checked; a submenu's item runs), enabled and visible read each time the menu opens, the
// opening and closing events, a popup closed by the script, the application menu as the window's
// menu bar, and the templates and arguments that are refused. Prints one line per step and quits.
const { app, BaseWindow, Menu } = require('brindlex');
const user = process._linkedBinding('brindlex_window_testing');

require('../common/give_up')(app);

const print = (line) => console.log(line);

function attempt(label, action) {
  try {
    print(`${label}: ${action()}`);
  } catch (error) {
    print(`${label}: ${error.name}: ${error.message}`);
  }
}

function showOpenMenu() {
  const open = user.getOpenMenu();
  if (!open)
    return 'none';
  return `at ${open.x},${open.y} ` + open.items.map((item) => item.type === 'separator' ? '-' :
    `${item.label}${item.checked ? '*' : ''}${item.enabled ? '' : '(off)'}`).join(' ');
}

// Pops the menu up and waits until it closed.
function popup(menu, options) {
  return new Promise((resolve) => menu.popup({ ...options, callback: () => { print('popup closed'); resolve(); } }));
}

app.whenReady().then(async () => {
  const win = new BaseWindow({ show: false, x: 100, y: 50, width: 400, height: 300 });
  const menu = Menu.buildFromTemplate([
    { label: 'Say &hello', accelerator: 'Ctrl+H', click: (item, window) => print(`hello from window ${window === win}`) },
    { id: 'wrap', label: 'Wrap', type: 'checkbox', click: (item) => print(`wrap ${item.checked}`) },
    { type: 'separator' },
    { label: 'One', type: 'radio' },
    { label: 'Two', type: 'radio', click: (item) => print(`two ${item.checked}`) },
    { label: 'Hidden', visible: false },
    { id: 'later', label: 'Later', enabled: false },
    { label: 'More', submenu: [{ label: 'Deep', click: () => print('deep') }] },
    { role: 'minimize' },
  ]);
  menu.on('menu-will-show', () => print('menu-will-show'));
  menu.on('menu-will-close', () => print('menu-will-close'));
  print(`items ${menu.items.length}, accelerator ${menu.getAcceleratorTextAt(0)}, role ${menu.getRoleAt(8)} ` +
        `labelled ${menu.getLabelAt(8)} with ${menu.getAcceleratorTextAt(8)}`);

  let shown = popup(menu, { window: win, x: 10, y: 20 });
  print(showOpenMenu());
  print(`chose ${user.chooseOpenMenuItem('Say hello')}`);
  await shown;

  shown = popup(menu, { window: win, x: 5, y: 5 });
  user.chooseOpenMenuItem('Wrap');
  await shown;
  menu.getMenuItemById('later').enabled = true;
  shown = popup(menu, { window: win, x: 5, y: 5 });
  print(showOpenMenu());
  user.chooseOpenMenuItem('Two');
  await shown;
  shown = popup(menu, { window: win, x: 5, y: 5 });
  print(showOpenMenu());
  print(`chose a missing item ${user.chooseOpenMenuItem('Nothing')}`);
  user.chooseOpenMenuItem(['More', 'Deep']);
  await shown;
  shown = popup(menu, { window: win, x: 5, y: 5 });
  menu.closePopup(win);
  await shown;
  print(`open after closing: ${showOpenMenu()}`);

  attempt('an unknown role', () => Menu.buildFromTemplate([{ role: 'fly' }]));
  attempt('an unknown type', () => Menu.buildFromTemplate([{ type: 'wheel' }]));
  attempt('a template that is none', () => Menu.buildFromTemplate({ label: 'x' }));
  const outer = Menu.buildFromTemplate([{ label: 'Outer' }]);
  const inner = Menu.buildFromTemplate([{ label: 'Inner', submenu: outer }]);
  attempt('a menu inside itself', () => outer.append({ label: 'Loop', submenu: inner }));
  attempt('itself as submenu', () => outer.append({ label: 'Self', submenu: outer }));
  attempt('an index that names no item', () => menu.getLabelAt(40));
  attempt('a popup over no window', () => menu.popupAt({}, 0, 0, -1, 'mouse', () => {}));
  attempt('a popup of an unknown source', () => menu.popupAt(win, 0, 0, -1, 'thought', () => {}));
  attempt('a window menu that is none', () => win.setMenu({}));

  const bar = Menu.buildFromTemplate([
    { label: '&File', submenu: [{ label: 'Open', click: (item, window) => print(`open from the menu bar ${window === win}`) }] },
  ]);
  Menu.setApplicationMenu(bar);
  print(`application menu ${Menu.getApplicationMenu() === bar}`);
  win.show();
  win.focus();
  print(`pressed ${user.pressMenuBarButton(win.id, 0)}`);
  print(showOpenMenu());
  user.chooseOpenMenuItem('Open');
  const later = new BaseWindow({ show: false });
  print(`a later window's menu bar: ${user.pressMenuBarButton(later.id, 0)} ${showOpenMenu()}`);
  user.closeOpenMenu();
  attempt('an application menu that is none', () => Menu.setApplicationMenu({}));
  Menu.setApplicationMenu(null);
  print(`without the application menu: ${Menu.getApplicationMenu()} ${user.pressMenuBarButton(win.id, 0)}`);
  later.destroy();
  win.destroy();
  app.quit();
});
