#pragma once
// A joiner's own settings and level, put aside while it plays by the host's terms and
// put back when the session ends.

// Keeps this machine's settings and level, once, before the host's terms replace them.
void keepownsettings();
// Puts the kept settings and level back, if any were kept.
void restoreownsettings();
