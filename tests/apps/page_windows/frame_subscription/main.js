// A page's frame subscription hands the main script the frames its window shows, as images: of
// the page's size in pixels and in the colour its document is drawn on, again when that colour
// changes, and at the new size once the window is resized. A second subscription replaces the
// first (with the only-dirty flag its images are the content rectangle), and once it ends no
// frame comes. A subscription without a function is refused.
const { app, BrowserWindow } = require('brindlex');

require('../../windows/common/give_up')(app);

const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const attempt = require('../../windows/common/attempt');

// The colour of pixel (x, y) of an image.
function colourAt(image, x, y) {
  const { width } = image.getSize();
  const bitmap = image.copyBitmap();
  const i = (y * width + x) * 4;
  // Blue, green, red, alpha in memory.
  return `rgb(${bitmap[i + 2]}, ${bitmap[i + 1]}, ${bitmap[i]})`;
}

function describe(image, rect) {
  const { width, height } = image.getSize();
  return `${width}x${height} ${colourAt(image, 0, 0)} to ${colourAt(image, width - 1, height - 1)}` +
         `, rect ${rect.x},${rect.y} ${rect.width}x${rect.height}`;
}

app.whenReady().then(async () => {
  const win = new BrowserWindow({ width: 120, height: 80, useContentSize: true });
  const contents = win.webContents;
  await contents.loadURL('data:text/html,<body style="background-color: rgb(10, 200, 30)">');

  // The frames of the current subscription, and who waits for which.
  let waiting = null;
  let counted = 0;
  const subscriber = (name) => (image, rect) => {
    counted += 1;
    if (waiting && waiting.test(image, rect)) {
      const { resolve } = waiting;
      waiting = null;
      resolve(`${name}: ${describe(image, rect)}`);
    }
  };
  const frame = (test) => new Promise((resolve) => { waiting = { test, resolve }; });
  const ofColour = (colour) => (image) => colourAt(image, 0, 0) === colour;

  contents.beginFrameSubscription(subscriber('first'));
  console.log(await frame(ofColour('rgb(10, 200, 30)')));

  contents.executeJavaScript('document.body.style.backgroundColor = "rgb(200, 10, 30)"');
  console.log(await frame(ofColour('rgb(200, 10, 30)')));

  win.setContentSize(60, 40);
  console.log(await frame((image) => image.getSize().width === 60));

  contents.beginFrameSubscription(true, subscriber('second'));
  contents.executeJavaScript('document.body.style.backgroundColor = "rgb(0, 0, 250)"');
  console.log(await frame(ofColour('rgb(0, 0, 250)')));

  contents.endFrameSubscription();
  counted = 0;
  contents.executeJavaScript('document.body.style.backgroundColor = "rgb(250, 250, 0)"');
  await later(300);
  console.log(`frames after the end: ${counted}`);

  attempt('no callback', () => contents.beginFrameSubscription());
  attempt('a flag alone', () => contents.beginFrameSubscription(true));
  attempt('a callback that is no function', () => contents.beginFrameSubscription(true, 3));
  attempt('ending again', () => contents.endFrameSubscription());
  app.quit();
});
