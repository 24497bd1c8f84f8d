// The GPU switches before and after ready, the feature status and the information of both
// kinds; argv[2] "off" turns hardware acceleration off first.
const { app } = process._linkedBinding('brindlex_application');

if (process.argv[2] === 'off') app.disableHardwareAcceleration();
app.disableDomainBlockingFor3DAPIs();
app.on('gpu-info-update', () => console.log('gpu-info-update'));

app.whenReady().then(async () => {
  for (const name of ['disableHardwareAcceleration', 'disableDomainBlockingFor3DAPIs']) {
    try {
      app[name]();
    } catch (error) {
      console.log(`${name}: ${error.message}`);
    }
  }
  console.log(`webgl: ${app.getGPUFeatureStatus().webgl}`);
  for (const kind of ['basic', 'complete', 'Basic']) {
    try {
      const info = await app.getGPUInfo(kind);
      console.log(`${kind}: ${Object.keys(info).join(',')} ${'initializationTime' in info.auxAttributes}`);
    } catch (error) {
      console.log(`${kind}: rejected: ${error.message}`);
    }
  }
  app.quit();
});
