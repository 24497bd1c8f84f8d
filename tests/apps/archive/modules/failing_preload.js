throw new Error('the preload module failed');
