#include "screen/key_input.h"

#include "pc/console.h"

KeyPress key_read() {
  KeyPress key;
  key.code = pc::con_get_key();
  if (key.code == 0) {
    key.extended = true;
    key.code = pc::con_get_key();
  }
  return key;
}

void keys_discard() {
  while (pc::con_key_waiting()) pc::con_get_key();
}
