// Opens two windows and a child of the first, moves, resizes and switches them to full screen,
// closes one through a vetoed and then an allowed close, and lets the last close end the
// application: nobody listens to window-all-closed, so the app quits by itself.
const { app } = process._linkedBinding('brindlex_application');
const { BaseWindow } = process._linkedBinding('brindlex_base_window');

require('../common/give_up')(app);
app.on('quit', () => console.log('quit'));

function events(win, label) {
  for (const name of ['show', 'resize', 'move', 'enter-full-screen', 'leave-full-screen',
                      'closed'])
    win.on(name, () => console.log(`${label}: ${name}`));
}

app.whenReady().then(() => {
  console.log(`before any: ${BaseWindow.getAllWindows().length}`);
  const first = new BaseWindow({ width: 300, height: 200, x: 10, y: 20, show: false });
  const second = new BaseWindow({ title: 'second', show: false });
  const child = new BaseWindow({ parent: first, show: false });
  events(first, 'first');
  events(second, 'second');
  events(child, 'child');
  console.log(`ids: ${first.id} ${second.id} ${child.id}`);
  console.log(`lookup: ${BaseWindow.fromId(second.id) === second} ${BaseWindow.fromId(99)}`);
  console.log(`listed: ${BaseWindow.getAllWindows().map((w) => w.id).join(',')}`);
  console.log(`parent: ${child.getParentWindow() === first} ${first.getParentWindow()}`);
  console.log(`children: ${first.getChildWindows().map((w) => w.id).join(',')}`);
  console.log(`bounds: ${JSON.stringify(first.getBounds())} title: ${second.getTitle()}`);

  first.show();
  first.setPosition(40, 50);
  console.log(`moved to: ${first.getPosition().join(',')}`);
  first.setSize(500, 400);
  console.log(`sized to: ${first.getSize().join('x')}`);
  first.setMinimumSize(100, 80);
  first.setSize(-3, 5);
  console.log(`sized below the minimum: ${first.getSize().join('x')}`);
  for (const bad of [NaN, Infinity, 2 ** 31]) {
    try {
      first.setSize(bad, 100);
    } catch (error) {
      console.log(`size ${bad}: ${error.name}, still ${first.getSize().join('x')}`);
    }
  }
  first.setFullScreen(true);
  console.log(`full screen: ${first.isFullScreen()}`);
  first.setFullScreen(false);
  console.log(`full screen: ${first.isFullScreen()}`);

  let vetoes = 1;
  second.on('close', (event) => {
    console.log(`second: close (${vetoes ? 'vetoed' : 'allowed'})`);
    if (vetoes-- > 0)
      event.preventDefault();
  });
  second.close();
  console.log(`after the veto: ${BaseWindow.fromId(second.id) === second}`);
  const secondId = second.id;
  second.close();
  console.log(`after the close: ${BaseWindow.fromId(secondId)} ${second.isDestroyed()}`);
  try {
    second.getTitle();
  } catch (error) {
    console.log(`closed window: ${error.name}: ${error.message}`);
  }

  child.close();
  console.log(`children now: ${first.getChildWindows().length}`);
  first.close();
});
