// Anchor source for the shared precompiled header of widget tests.
