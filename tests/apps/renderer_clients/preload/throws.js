throw new Error('the preload gave up');
