throw new Error('the utility script gives up');
