// The screen module over displays the test sets: readings, conversions with and without a
// window, the events of a change (one per display, after the change, for every screen object),
// and bad input. Run with --display-changes-for-testing. Prints what it saw, then quits.
const { app, screen, BaseWindow } = require('brindlex');
const testing = process._linkedBinding('brindlex_display_testing');

const print = (line) => console.log(line);
const rect = ({ x, y, width, height }) => `${x},${y} ${width}x${height}`;
const brief = (display) =>
  `${display.id} ${rect(display.bounds)} work ${rect(display.workArea)} ` +
  `scale ${display.scaleFactor} rotation ${display.rotation}`;
const threw = (call) => {
  try {
    call();
    return 'no error';
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};

print(`before ready: ${threw(() => screen.createScreen())}`);

const left = { id: 1, bounds: { x: 0, y: 0, width: 1000, height: 800 },
               workArea: { x: 0, y: 0, width: 1000, height: 760 }, scaleFactor: 1, rotation: 0 };
const right = { id: 2, bounds: { x: 1000, y: 0, width: 800, height: 600 },
                workArea: { x: 1000, y: 0, width: 800, height: 600 }, scaleFactor: 2, rotation: 0 };

app.whenReady().then(() => {
  testing.setDisplays([left, right]);
  testing.setCursorScreenPoint(1200, 50);
  const first = screen.createScreen();
  const second = screen.createScreen();
  print(`two objects: ${first !== second}`);
  print(`primary: ${brief(first.getPrimaryDisplay())}`);
  print(`all: ${first.getAllDisplays().map((display) => display.id).join(' ')}`);
  print(`cursor: ${JSON.stringify(first.getCursorScreenPoint())}`);
  print(`nearest 1500,10: ${first.getDisplayNearestPoint({ x: 1500, y: 10 }).id}`);
  print(`matching: ${first.getDisplayMatching({ x: 900, y: 0, width: 400, height: 100 }).id}`);
  print(`dip of pixel 1400,200: ${JSON.stringify(first.screenToDipPoint({ x: 1400, y: 200 }))}`);
  print(`pixel of dip 1100,50: ${JSON.stringify(first.dipToScreenPoint({ x: 1100, y: 50 }))}`);
  // The conversions need no screen object as receiver.
  const { dipToScreenRect, screenToDipRect } = first;
  print(`rect to pixels: ${rect(dipToScreenRect.call({}, null, { x: 1100, y: 50, width: 10, height: 20 }))}`);
  const window = new BaseWindow({ x: 1100, y: 100, width: 300, height: 200, show: false });
  // A rectangle on the first display, through the window's display (the second, at scale 2).
  const onFirst = { x: 100, y: 20, width: 30, height: 40 };
  print(`rect on its own display: ${rect(dipToScreenRect(null, onFirst))}`);
  print(`rect through a window: ${rect(dipToScreenRect(window, onFirst))}`);
  print(`rect back: ${rect(screenToDipRect(null, { x: 1200, y: 100, width: 20, height: 40 }))}`);
  print(`undefined window: ${threw(() => dipToScreenRect(undefined, { x: 0, y: 0, width: 1, height: 1 }))}`);
  print(`not a point: ${threw(() => first.getDisplayNearestPoint('here'))}`);
  print(`wrong receiver: ${threw(() => first.getPrimaryDisplay.call({}))}`);

  const heard = [];
  first.on('display-added', (event, display) => heard.push(`first added ${display.id}`));
  first.on('display-removed', (event, display) => heard.push(`first removed ${display.id}`));
  first.on('display-metrics-changed', (event, display, changed) =>
    heard.push(`first metrics ${display.id} ${changed.join(',')}`));
  second.on('display-added', (event, display) => heard.push(`second added ${display.id}`));
  testing.setDisplays([{ ...left, workArea: { x: 0, y: 40, width: 1000, height: 760 }, rotation: 90 },
                       { ...right, id: 3 }]);
  print(`during the change: ${heard.length} events`);
  setTimeout(() => {
    for (const line of heard) print(line);
    window.destroy();
    app.quit();
  }, 0);
});
