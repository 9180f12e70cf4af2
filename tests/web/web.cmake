# The browser tests (filled in below).
