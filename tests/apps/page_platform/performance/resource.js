var resourceLoaded = true;
