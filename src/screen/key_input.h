#pragma once

// Keys as the screens read them from the BIOS keyboard buffer: a zero character code announces
// an extended key whose scan code follows.
struct KeyPress {
  bool extended = false;
  int code = 0;  // the character code, or the scan code of an extended key
};

// Waits for a key and reads it whole, the second code of an extended key included.
KeyPress key_read();

// Reads and discards every key still waiting.
void keys_discard();
