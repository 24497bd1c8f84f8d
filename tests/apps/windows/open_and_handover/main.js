// A page opens three windows, each on a gesture of its own (the main script's runs as the user's),
// and none without: the main script lets the first through and keeps settings for it that forbid
// it new windows, refuses the second before any page is made, and destroys the third when it is
// handed over. Prints what the main script and the pages saw, then quits.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');

// A page that never reports would leave the app running: give up, and show what came.
const giveUp = setTimeout(() => {
  console.log(`gave up with: ${JSON.stringify({ lines, later })}`);
  process.exit(1);
}, 20000);
// Every contents object stays referenced while the app runs.
const kept = [];
// What happens in order, then the three things that come in any order.
const lines = [];
const later = {};
function finish(part, line) {
  later[part] = line;
  if (Object.keys(later).length < 3)
    return;
  for (const line of lines)
    console.log(line);
  for (const part of ['child', 'dropped', 'opener'])
    console.log(later[part]);
  clearTimeout(giveUp);
  app.quit();
}

app.whenReady().then(() => {
  const opener = new WebContents({ show: false });
  kept.push(opener);
  opener._setPendingChildWebSettings({ disableNewWindows: true });
  opener.on('create-window-override', (event, url, name, features, disposition) => {
    lines.push(`asked: ${path.basename(url)} "${name}" "${features}" ${disposition}`);
    if (name === 'refused')
      event.preventDefault();
  });
  opener.on('did-create-window', (event, child, disposition, gesture, x, y, width, height, url,
                                  name, referrer, features, body) => {
    kept.push(child);
    lines.push(`handed over: ${child.getType()} ${disposition} ${width}x${height} at ${x},${y} ` +
               `${path.basename(url)} "${name}" from ${path.basename(referrer.url)} ` +
               `"${features}" body ${body}`);
    if (name === 'dropped') {
      event.preventDefault();
      child.on('destroyed', () => finish('dropped', 'the dropped window was destroyed'));
      return;
    }
    child.on('console-message', (event, level, message) => finish('child', `child said: ${message}`));
    child.once('did-finish-load', () => child.mainFrame.executeJavaScript('report()', true));
  });
  opener.on('open-window', (event, url, name, disposition) =>
    lines.push(`new-window event: ${path.basename(url)} ${disposition}`));
  opener.on('console-message', (event, level, message) => {
    if (message.startsWith('closed'))
      finish('opener', `opener said: ${message}`);
    else if (message.startsWith('Blocked opening'))
      lines.push(`opener warned: ${message.replace(/'[^']*'/, "'child.html'")}`);
    else
      lines.push(`opener said: ${message}`);
  });
  opener.once('did-finish-load', async () => {
    for (const [name, features] of [['kept', 'left=10,top=20,width=300,height=200'],
                                    ['refused', ''], ['dropped', 'width=50']]) {
      const call = `openOne(${JSON.stringify(name)}, ${JSON.stringify(features)})`;
      lines.push(`${name}: a second open on one gesture refused: ` +
                 `${await opener.mainFrame.executeJavaScript(call, true)}`);
    }
    opener.mainFrame.executeJavaScript('report()');
  });
  opener.loadURL('file://' + path.join(__dirname, 'opener.html'));
});
