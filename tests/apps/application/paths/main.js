// Every named path, the overrides that scripts may make before the application is ready, and the
// log folder.
const { app } = process._linkedBinding('brindlex_application');
const names = ['appData', 'appSupport', 'cache', 'crashDumps', 'desktop', 'documents', 'downloads',
               'exe', 'home', 'localAppData', 'logs', 'module', 'music', 'pictures', 'recent',
               'sessionData', 'temp', 'userData', 'videos', 'unknownName'];
const home = process.env.HOME;

function show(name) {
  try {
    console.log(`${name}: ${app.getPath(name).replace(home, '~')}`);
  } catch (error) {
    console.log(`${name}: ${error.message}`);
  }
}

names.forEach(show);
app.setPath('userData', `${home}/moved-user-data`);
app.setAppLogsPath();
show('userData');
show('logs');
app.setAppLogsPath(`${home}/my-logs`);
show('logs');
app.setPath('documents', `${home}/papers`);
show('documents');
app.quit();
