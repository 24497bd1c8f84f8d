// Power and session events from the power monitor and the session window, the idle and thermal
// queries, and bad input. Run with --injected-power-events-for-testing. Prints what it saw, then
// quits.
const { app, powerEvents } = require('brindlex');
const testing = process._linkedBinding('brindlex_power_testing');

const print = (line) => console.log(line);
const threw = (call) => {
  try {
    return `no error: ${call()}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const kEvents = ['on-battery', 'on-ac', 'suspend', 'resume', 'lock-screen', 'unlock-screen',
                 'thermal-state-change', 'speed-limit-change'];

function listen(monitor, label, heard) {
  for (const name of kEvents) {
    monitor.on(name, (...args) => {
      const shape = args.map((arg) =>
        typeof arg.preventDefault === 'function' ? 'event' : JSON.stringify(arg));
      heard.push(`${label} ${name} (${shape.join(', ')})`);
    });
  }
}

async function main() {
  print(`queries: ${powerEvents.isOnBatteryPower()} ${powerEvents.getCurrentThermalState()} ` +
        `${powerEvents.getSystemIdleTime()} ${powerEvents.getSystemIdleState(1)}`);
  for (const threshold of [0, -5, 'soon'])
    print(`idle state ${JSON.stringify(threshold)}: ${threw(() => powerEvents.getSystemIdleState(threshold))}`);
  testing.setIdleTime(120);
  print(`idle 120s: ${powerEvents.getSystemIdleTime()} ${powerEvents.getSystemIdleState(60)} ` +
        `${powerEvents.getSystemIdleState(300)}`);

  const first = powerEvents.createPowerMonitor();
  const second = powerEvents.createPowerMonitor();
  print(`two monitors: ${first !== second} ${typeof first.on}`);
  const heard = [];
  listen(first, 'first', heard);
  listen(second, 'second', heard);
  const flush = async (label) => {
    const during = heard.length;
    await nextTask();
    print(`${label}: ${during} during`);
    for (const line of heard.splice(0)) print(`  ${line}`);
  };

  testing.setOnBatteryPower(true);
  await flush('battery');
  print(`on battery now: ${powerEvents.isOnBatteryPower()}`);
  testing.setOnBatteryPower(false);
  await flush('mains');

  testing.setThermalState(3);
  testing.setSpeedLimit(70);
  await flush('thermal');
  print(`thermal now: ${powerEvents.getCurrentThermalState()}`);
  print(`bad thermal: ${threw(() => testing.setThermalState(9))}`);

  // Both the power monitor and the session window hear a suspend: listeners hear it twice.
  testing.notifySuspend();
  print(`broadcast suspend reached ${testing.broadcastPower(4)} windows`);
  await flush('suspend');
  testing.broadcastPower(18);
  testing.broadcastPower(10);
  await flush('resume and another code');

  print(`lock reached ${testing.changeSession(7)} windows`);
  await flush('lock');
  print(`idle state when locked: ${powerEvents.getSystemIdleState(60)}`);
  testing.changeSession(8);
  await flush('unlock');
  testing.changeSession(7, 5);
  testing.changeSession(5);
  await flush('another session and another code');
  testing.setSessionLookupFails(true);
  testing.changeSession(7, 5);
  await flush('unknown own session');
  app.quit();
}

main();
