console.log('hello from a script');
