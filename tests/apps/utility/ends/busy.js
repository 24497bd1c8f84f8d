// Never yields: only a kill, or its parent's end, stops it.
for (;;) {}
