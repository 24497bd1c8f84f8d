// A page's Notification through the session's permission handlers and the toast model: the page
// asks for the permission, shows a notification whose texts reach the toast escaped, and hears
// the user's click and dismissal and its own close(); a tag replaces the notification it names;
// a refused request shows nothing and tells the page nothing; a check that denies makes the
// notification fire error and requestPermission answer "denied". Prints one line per step.
const path = require('path');
const { app } = process._linkedBinding('brindlex_application');
const { WebContents } = process._linkedBinding('brindlex_web_contents');
const permissions = process._linkedBinding('brindlex_session_permissions');
const system = process._linkedBinding('brindlex_toast_testing');

const print = (line) => console.log(line);
const later = (ms = 50) => new Promise((resolve) => setTimeout(resolve, ms));
const lastToast = () => system.getToasts().slice(-1)[0];
const giveUp = setTimeout(() => { print('gave up'); process.exit(1); }, 20000);

let grant = true;
let check = true;
// The requests the handler heard, told at the end: they reach the main process on a way of their
// own, so their order against the page's console lines is not the page's.
const asked = [];
permissions.setPermissionRequestHandler((contents, permission, callback, details) => {
  asked.push(`${permission} main frame ${details.isMainFrame}`);
  callback(grant);
});
permissions.setPermissionCheckHandler((contents, permission) => permission !== 'notifications' || check);

app.whenReady().then(() => {
  const contents = new WebContents({ show: false });
  const step = (name) => contents.executeJavaScript(`steps.${name}()`);
  contents.on('console-message', async (event, level, message) => {
    print(`page ${message}`);
    switch (message) {
      case 'ready':
        step('greet');
        break;
      case 'hello show': {
        const toast = lastToast();
        print(`toast ${toast.xml.replace(/src="[^"]*"/, 'src="…"')}`);
        system.click(toast.id);
        break;
      }
      case 'hello click':
        await later();
        step('dismissible');
        break;
      case 'dismissible show':
        print(`silent ${lastToast().xml.includes('<audio silent="true"/>')}`);
        system.dismiss(lastToast().id);
        break;
      case 'dismissible close':
        step('closing');
        break;
      case 'closing close':
        print(`closed by the page: ${lastToast().state}`);
        step('replaced');
        break;
      case 'second show': {
        const [first, second] = system.getToasts().slice(-2);
        print(`replaced: ${first.state} then ${second.state}`);
        await later();
        grant = false;
        step('refused');
        break;
      }
      case 'refused step done':
        print(`toasts after the refusal: ${lastToast().xml.includes('Refused') ? 'shown' : 'none new'}`);
        check = false;
        step('denied');
        break;
      case 'denied step done':
        print(`toasts after the denial: ${lastToast().xml.includes('Never') ? 'shown' : 'none new'}`);
        print(`asked ${asked.length} times: ${[...new Set(asked)].join(', ')}`);
        clearTimeout(giveUp);
        app.quit();
        break;
    }
  });
  contents.loadURL('file://' + path.join(__dirname, 'page.html'));
});
